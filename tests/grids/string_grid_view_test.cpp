/*
 * Drives the contracts and log grid views as real widgets: it sends synthetic mouse and key events
 * and reads pixels back from a viewport grab. The GridViewTest fixture opens a fresh model and
 * view for each test. The tests fill rows in the model, call refresh, then check marks, the
 * current row, row heights and colours. A background is compared with the kRgb constants by
 * sampling one pixel away from the text, and text ink is counted with colour predicates. Every
 * grab goes through shot, which processes pending events first so that paints and layout changes
 * have taken effect.
 */
#include "grids/cell_colours.h"
#include "grids/cell_text_lines.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "grids/contracts_grid_view.h"
#include "grids/log_grid_view.h"
#include "import/import_log.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

// The 0xFF alpha byte makes the colour opaque, so it compares equal to pixels read from the opaque
// grab.
QColor rgb(quint32 value)
{
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | value));
}

class GridViewTest : public ::testing::Test {
protected:
    enum class Kind { Contracts, Log };

    // The name becomes the view's objectName, and mode goes to GridUpdate. The 983x564 size
    // matches the showcase views.
    void open(const QString& name, int mode, Kind kind)
    {
        model = std::make_unique<GridModel>(name);
        GridUpdate(*model, mode);
        if (kind == Kind::Contracts)
            view = std::make_unique<ContractsGridView>(*model);
        else
            view = std::make_unique<LogGridView>(*model);
        view->resize(983, 564);
        view->show();
    }

    // Fills the number column with "К-<row>", column 4 with the subject and the ContractId column
    // with the row number, then returns the new row.
    int addContract(const QString& subject)
    {
        const int row = model->appendRow();
        model->setCell(0, row, QStringLiteral("К-%1").arg(row));
        model->setCell(4, row, subject);
        model->setCell(ContractsColumn::ContractId, row, QString::number(row));
        return row;
    }

    QImage shot()
    {
        // Without this, a grab could show the viewport before a pending refresh or scroll has been
        // painted.
        QApplication::processEvents();
        return view->viewport()->grab().toImage();
    }

    // A pixel near the bottom-right corner of a cell, away from its text.
    QColor backgroundOf(int col, int row)
    {
        const QImage image = shot();
        const QRect cell = view->cellRect(col, row);
        EXPECT_FALSE(cell.isEmpty()) << "cell " << col << "," << row << " not visible";
        // The pixel 3 in from the right and bottom edges avoids both the grid lines and the text.
        return image.pixelColor(cell.right() - 3, cell.bottom() - 3);
    }

    // Grabs anew on each call and counts every pixel inside the cell that the predicate accepts.
    int pixelsLike(int col, int row, const std::function<bool(QColor)>& like)
    {
        const QImage image = shot();
        const QRect cell = view->cellRect(col, row);
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x)
                count += like(image.pixelColor(x, y)) ? 1 : 0;
        }
        return count;
    }

    void click(QPoint pos, bool twice = false)
    {
        // Events go to the viewport rather than the view itself.
        QWidget* target = view->viewport();
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        // A double click is sent in the usual order: press, release, double-click, release.
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (twice) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
        QApplication::processEvents();
    }

    void clickCell(int col, int row, bool twice = false) { click(view->cellRect(col, row).center(), twice); }

    std::unique_ptr<GridModel> model;
    std::unique_ptr<StringGridView> view;
};

bool isRedText(QColor c)
{
    // A pixel counts as red text when red is strong and green and blue are weak, so silver or
    // white backgrounds never match.
    return c.red() > 180 && c.green() < 100 && c.blue() < 100;
}

// How far below the baseline the lowest ink of an underscore lies in this font.
int underscoreDepth(const QFont& font)
{
    // Ten underscores are drawn in black at baseline 30 on a white 60-pixel-high image, leaving
    // room below for their lowest ink.
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    constexpr int baseline = 30;
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(10, baseline), QStringLiteral("__________"));
    }
    int depth = -1;
    // Rows are scanned top to bottom, so the last dark pixel found sets the depth of the lowest
    // ink row. The result is -1 if nothing darker than lightness 160 was drawn.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).lightness() < 160)
                depth = y - baseline;
        }
    }
    return depth;
}

}  // namespace

TEST_F(GridViewTest, TaggedRowIsLightGreenEvenWhenSelectedAndUntaggedSelectedRowIsSilver)
{
    open(QStringLiteral("ContractsGrid"), 2, Kind::Contracts);
    EXPECT_EQ(view->objectName(), QStringLiteral("ContractsGrid"));
    for (int i = 0; i < 3; ++i)
        addContract(QStringLiteral("предмет"));
    view->refresh();

    clickCell(1, 2, true);  // selects row 2 and tags it
    EXPECT_EQ(view->currentRow(), 2);
    EXPECT_EQ(model->mark(2), kMarkTagged);
    // The first and last columns are both checked, so the whole row is coloured, not just the
    // clicked cell.
    EXPECT_EQ(backgroundOf(0, 2), rgb(kRgbLightGreen));
    EXPECT_EQ(backgroundOf(4, 2), rgb(kRgbLightGreen));
    EXPECT_EQ(backgroundOf(0, 1), rgb(kRgbWhite));

    clickCell(3, 1);
    EXPECT_EQ(backgroundOf(0, 1), rgb(kRgbSilver));
    EXPECT_EQ(backgroundOf(4, 1), rgb(kRgbSilver));
    EXPECT_EQ(backgroundOf(0, 2), rgb(kRgbLightGreen));  // selection left, colour stays
    EXPECT_EQ(backgroundOf(0, 3), rgb(kRgbWhite));
}

TEST_F(GridViewTest, DoubleClickAnywhereTogglesTheCurrentRow)
{
    open(QStringLiteral("ContractsGrid"), 2, Kind::Contracts);
    for (int i = 0; i < 3; ++i)
        addContract(QStringLiteral("предмет"));
    view->refresh();
    // Row 3 is made current first, so the double clicks below must act on it wherever they land.
    clickCell(0, 3);

    clickCell(2, 0, true);  // on a column title
    EXPECT_EQ(model->mark(3), kMarkTagged);
    EXPECT_EQ(model->mark(2), kMarkUntagged);
    EXPECT_EQ(view->currentRow(), 3);

    click(QPoint(100, view->viewport()->height() - 5), true);  // below the last row
    EXPECT_EQ(model->mark(3), kMarkUntagged);
}

TEST_F(GridViewTest, BlankRowOfAnEmptyGridTagsGreenAndEmptyingDrawsItWhiteOrSilver)
{
    open(QStringLiteral("ContractsGrid"), 2, Kind::Contracts);
    clickCell(0, 1, true);
    clickCell(0, 1, true);
    // After the two double clicks on the blank row of the empty grid, that row ends up tagged.
    EXPECT_EQ(model->mark(1), kMarkTagged);
    EXPECT_EQ(backgroundOf(0, 1), rgb(kRgbLightGreen));

    // Emptying the grid leaves row 1 drawn silver because it is still current, so it is no longer
    // drawn as tagged.
    DeleteAllRows(*model);
    EXPECT_EQ(backgroundOf(0, 1), rgb(kRgbSilver));  // still the current row
    addContract(QStringLiteral("a"));
    addContract(QStringLiteral("b"));
    view->refresh();
    clickCell(0, 2);
    DeleteRow(*model, 2, true);
    DeleteRow(*model, 1, true);
    // Deleting rows 2 and then 1 moves the current row back to 1, which is drawn as selected.
    EXPECT_EQ(view->currentRow(), 1);
    EXPECT_EQ(backgroundOf(0, 1), rgb(kRgbSilver));
}

TEST_F(GridViewTest, LogFailureEntryIsRedAlsoOnTheSilverSelectedCell)
{
    open(QStringLiteral("LogGrid"), 1, Kind::Log);
    // Code 0 makes a success entry and code 12 a failure entry. Column 3 shows the result text.
    LogUpdate(*model, QStringLiteral("ContractsGrid"), QStringLiteral("К-1"), QStringLiteral("10"),
              QStringLiteral("S1"), {0, QString()});
    LogUpdate(*model, QStringLiteral("ContractsGrid"), QStringLiteral("К-2"), QStringLiteral("20"),
              QStringLiteral("S2"), {12, QString()});
    view->refresh();
    clickCell(0, 1);

    EXPECT_GT(pixelsLike(3, 2, isRedText), 5);
    EXPECT_EQ(pixelsLike(3, 1, isRedText), 0);
    // Row 1's result text is drawn in green ink rather than red.
    EXPECT_GT(pixelsLike(3, 1, [](QColor c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; }), 5);
    EXPECT_EQ(backgroundOf(3, 2), rgb(kRgbWhite));
    EXPECT_EQ(backgroundOf(0, 1), rgb(kRgbSilver));  // only the current cell is selected
    EXPECT_EQ(backgroundOf(1, 1), rgb(kRgbWhite));

    clickCell(3, 2);
    EXPECT_EQ(backgroundOf(3, 2), rgb(kRgbSilver));
    EXPECT_GT(pixelsLike(3, 2, isRedText), 5);
}

TEST_F(GridViewTest, RowGrowsToAThreeLineSubjectAndKeepsItsHeightWhenContentsMoveUp)
{
    open(QStringLiteral("ContractsGrid"), 2, Kind::Contracts);
    const QFontMetrics metrics(view->viewport()->font());
    // Text width is the column width minus the inset on both sides.
    const int textWidth = model->columnWidth(4) - 2 * kCellTextInset;
    QString subject;
    // Appends words until the wrapped bounding rectangle needs at least three line spacings.
    while (metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, subject).height()
           < 3 * metrics.lineSpacing())
        subject += QStringLiteral("поставка товара ");
    addContract(subject);
    addContract(QStringLiteral("короткий"));
    addContract(QStringLiteral("короткий"));
    view->refresh();
    shot();

    const int tall = model->rowHeight(1);
    // The row must fit three lines of text but stay below four.
    EXPECT_GE(tall, 3 * metrics.height());
    EXPECT_LT(tall, 4 * metrics.height());
    EXPECT_EQ(view->cellRect(4, 1).height(), tall);
    EXPECT_EQ(model->rowHeight(2), GridModel::kDefaultRowHeight);

    // Row 1 now holds the short contract but keeps the tall height, so heights belong to row
    // positions, not to their contents.
    DeleteRow(*model, 1, true);
    shot();
    EXPECT_EQ(model->cell(4, 1), QStringLiteral("короткий"));
    EXPECT_EQ(model->rowHeight(1), tall);
    EXPECT_EQ(model->rowHeight(2), GridModel::kDefaultRowHeight);
}

TEST_F(GridViewTest, EveryLineOfAWrappedCellShowsWholeInBothGrids)
{
    // The lowest ink of a line (an underscore) on the last line of a cell must be drawn.
    struct Grid {
        const char* name;
        int mode;
        Kind kind;
        int column;
    };
    for (const Grid& g : {Grid{"ContractsGrid", 2, Kind::Contracts, 4},
                          Grid{"LogGrid", 1, Kind::Log, 3}}) {
        SCOPED_TRACE(g.name);
        open(QString::fromLatin1(g.name), g.mode, g.kind);
        const QFontMetrics metrics(view->viewport()->font());
        const int textWidth = model->columnWidth(g.column) - 2 * kCellTextInset;
        auto lines = [&](const QString& text) {
            return cellTextLines(text, textWidth, [&](const QString& p) { return metrics.horizontalAdvance(p); });
        };
        QString text = QStringLiteral("Поставка");
        // Grows the text until adding underscores would need five lines, so the underscores land
        // alone on the fifth line.
        while (lines(text + QStringLiteral(" ________")).size() < 5)
            text += QStringLiteral(" р/счет");
        text += QStringLiteral(" ________");
        const QStringList shown = lines(text);
        ASSERT_EQ(shown.size(), 5);
        ASSERT_EQ(shown.last(), QStringLiteral("________"));
        // No wrapped line may end with '/', so "р/счет" is never split at its slash.
        for (const QString& line : shown)
            EXPECT_TRUE(line.isEmpty() || !line.endsWith(u'/')) << line.toStdString();

        const int row = model->appendRow();
        model->setCell(g.column, row, text);
        view->refresh();
        const QImage image = shot();
        const QRect cell = view->cellRect(g.column, row);
        // The fifth line needs the inset, four line spacings and one full font height. With an
        // inset of 2, a spacing of 14 and a height of 13, the cell must be at least 71 and under
        // 85 pixels high.
        const int needed = kCellTextInset + 4 * metrics.lineSpacing() + metrics.height();
        EXPECT_GE(cell.height(), needed);
        EXPECT_LT(cell.height(), needed + metrics.lineSpacing());

        // The fifth line's baseline is the cell top plus the inset, four line spacings and the
        // ascent. Adding underscoreDepth gives the row where its lowest ink should be.
        const int underscoreY = cell.top() + kCellTextInset + 4 * metrics.lineSpacing() + metrics.ascent()
                                + underscoreDepth(view->viewport()->font());
        ASSERT_LE(underscoreY, cell.bottom());
        int ink = 0;
        for (int x = cell.left(); x < cell.left() + metrics.horizontalAdvance(shown.last()); ++x)
            ink += image.pixelColor(x, underscoreY).lightness() < 160 ? 1 : 0;
        // More than half the line's width must be inked on that row, so the last line is not
        // clipped by the cell.
        EXPECT_GT(ink, metrics.horizontalAdvance(shown.last()) / 2);
    }
}

TEST_F(GridViewTest, MultiLineServerMessageGrowsTheLogRow)
{
    open(QStringLiteral("LogGrid"), 1, Kind::Log);
    LogUpdate(*model, QStringLiteral("ContractsGrid"), QStringLiteral("К-1"), QString(), QString(),
              {100, QStringLiteral("violation of FOREIGN KEY constraint\r\non table \"AGREEMENTS\"\r\nline 3")});
    view->refresh();
    shot();
    const QFontMetrics metrics(view->viewport()->font());
    EXPECT_GE(model->rowHeight(1), 3 * metrics.height());
}

TEST_F(GridViewTest, LogCellTextCanBeEditedInPlaceAndTheEditCancelled)
{
    open(QStringLiteral("LogGrid"), 1, Kind::Log);
    LogUpdate(*model, QStringLiteral("ContractsGrid"), QStringLiteral("К-1"), QString(), QString(), {0, QString()});
    view->refresh();
    // Each key press is followed by event processing so that its effect on the editor and model is
    // complete.
    auto press = [](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    };
    // Returns the first visible QLineEdit child of the view, or null when no edit is open.
    auto openEditor = [this]() -> QLineEdit* {
        for (QLineEdit* editor : view->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    };

    // In the log grid a double click opens an editor on the cell instead of tagging the row.
    clickCell(0, 1, true);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("К-1"));
    editor->setText(QStringLiteral("правка"));
    // Return writes the edited text into the model and closes the editor.
    press(editor, Qt::Key_Return);
    EXPECT_EQ(model->cell(0, 1), QStringLiteral("правка"));

    EXPECT_EQ(openEditor(), nullptr);

    // F2 opens the editor on the current cell. Escape then drops the new text, leaving the model's
    // value.
    press(view.get(), Qt::Key_F2);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("отмена"));
    press(editor, Qt::Key_Escape);
    EXPECT_EQ(model->cell(0, 1), QStringLiteral("правка"));
    EXPECT_EQ(openEditor(), nullptr);
}

TEST_F(GridViewTest, MovingTheCurrentRowScrollsItIntoViewUnderTheFixedTitleRow)
{
    open(QStringLiteral("ContractsGrid"), 2, Kind::Contracts);
    for (int i = 0; i < 500; ++i)
        addContract(QStringLiteral("предмет"));
    view->refresh();
    shot();

    // The jumps cover both ends and the middle. Each time the target row must be fully visible
    // while the title row stays at the top.
    for (int row : {500, 250, 1, 499}) {
        view->setCurrentCell(0, row);
        shot();
        const QRect cell = view->cellRect(0, row);
        ASSERT_FALSE(cell.isEmpty()) << "row " << row;
        EXPECT_LT(cell.bottom(), view->viewport()->height()) << "row " << row;
        EXPECT_EQ(view->cellRect(0, 0).top(), 0);
        EXPECT_EQ(backgroundOf(0, row), rgb(kRgbSilver));
    }

    // The last loop step leaves row 499 current. One Down reaches row 500, and a second Down stays
    // there because 500 is the last data row.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &down);
    EXPECT_EQ(view->currentRow(), 500);
    QApplication::sendEvent(view.get(), &down);
    EXPECT_EQ(view->currentRow(), 500);
    EXPECT_FALSE(view->cellRect(0, 500).isEmpty());
}
