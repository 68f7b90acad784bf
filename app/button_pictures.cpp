/*
 * Paints the button icons at run time: each public function hands a lambda to drawn, which gives
 * it an antialiased painter over a transparent square pixmap of the requested size and wraps the
 * finished pixmap in an icon.
 */
#include "app/button_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

template <typename Draw>
QIcon drawn(int size, Draw draw)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ending the painter finishes the drawing before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon keyPicture()
{
    return drawn(16, [](QPainter& p) {
        p.setPen(QPen(QColor(128, 128, 0), 1));
        p.setBrush(QColor(255, 255, 0));
        p.drawEllipse(QRectF(1, 4, 7, 7));
        p.drawRect(QRectF(7, 6.5, 8, 2));
        p.drawRect(QRectF(11, 8.5, 1.5, 3));
        p.drawRect(QRectF(13.5, 8.5, 1.5, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 6.5, 2, 2));
    });
}

QIcon refreshPicture()
{
    return drawn(18, [](QPainter& p) {
        const QColor green(0, 128, 0);
        p.setPen(QPen(green, 2.2, Qt::SolidLine, Qt::FlatCap));
        const QRectF circle(3, 3, 12, 12);
        // Qt measures arc angles in sixteenths of a degree, so two 140° arcs starting at 20° and
        // 200° leave two gaps where the arrowheads sit.
        p.drawArc(circle, 20 * 16, 140 * 16);
        p.drawArc(circle, 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(1.5, 7), QPointF(6, 7), QPointF(3.5, 11)}));
        p.drawPolygon(QPolygonF({QPointF(16.5, 11), QPointF(12, 11), QPointF(14.5, 7)}));
    });
}

QIcon tickPicture()
{
    return drawn(18, [](QPainter& p) {
        p.setPen(QPen(QColor(0, 160, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 9.5);
        tick.lineTo(7.5, 14);
        tick.lineTo(15, 4);
        p.drawPath(tick);
    });
}
