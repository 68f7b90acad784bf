/*
 * A label that shows an import counter's caption in green or red; it keeps a reference, so the
 * counter must outlive it.
 */
#include "app/counter_label.h"

#include "grids/cell_colours.h"

CounterLabel::CounterLabel(const ImportCounter& counter, Kind kind, QWidget* parent)
    : QLabel(parent), counter_(counter)
{
    const bool success = kind == Kind::Success;
    setObjectName(success ? QStringLiteral("SuccessCnt") : QStringLiteral("FailCnt"));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (success ? kRgbGreen : kRgbRed))));
    setPalette(colours);
    refresh();
}

void CounterLabel::refresh()
{
    setText(counter_.caption);
    adjustSize();
}
