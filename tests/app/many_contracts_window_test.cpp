// Working with many contracts in the window (offscreen): tagging by keys and menu, the totals
// line, the find field, copying rows, wider columns, saving the log and the journal's note.
#include "app/contracts_find_bar.h"
#include "app/contracts_totals.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/main_window.h"
#include "common/program_settings.h"
#include "grids/contracts_grid_view.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/import_log.h"
#include "scripted_boxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Typed characters, Cyrillic included (QTest::keyClicks knows only ASCII).
void type(QWidget* widget, const QString& text)
{
    // Each character is sent as a press and a release with key code 0 and the character as the
    // event text, so the line edit inserts exactly that character whatever the keyboard layout.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The four cells fill() writes for one contract, as text.
struct Row {
    QString number, sum, supplier, subject;
};

class ManyContracts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramSettingsFile(dir.filePath(QStringLiteral("zorv2velmar.ini")));
        logic.controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2026")};
        logic.controls.contractYearIndex = 1;
        GridUpdate(logic.logGrid, 1);
        GridUpdate(logic.contractsGrid, 2);
        window.showState();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The widget named ContractsGrid must be a ContractsGridView; the tests rely on its
        // cellRect, selectedRows and actions.
        grid = window.findChild<ContractsGridView*>(QStringLiteral("ContractsGrid"));
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override { setProgramSettingsFile(QString()); }

    // Writes into the model, not the view: columns 0, 2, 3 and 4 get number, sum, supplier and
    // subject, and column 1 stays empty, which is why copied rows have an empty date field. The
    // contract id is the row number as text. showState and processEvents bring the view up to date
    // before any click lands on it.
    void fill(const QList<Row>& rows)
    {
        GridModel& g = logic.contractsGrid;
        for (const Row& r : rows) {
            const int row = g.appendRow();
            g.setCell(0, row, r.number);
            g.setCell(2, row, r.sum);
            g.setCell(3, row, r.supplier);
            g.setCell(4, row, r.subject);
            g.setCell(ContractsColumn::ContractId, row, QString::number(row));
        }
        window.showState();
        QApplication::processEvents();
    }
    void fill(int n)
    {
        QList<Row> rows;
        // Row i gets number "К-i", sum "i,00", supplier "Пi" and subject "Предмет i"; for example,
        // row 3 gets "К-3" and "3,00".
        for (int i = 1; i <= n; ++i)
            rows.append({QStringLiteral("К-%1").arg(i), QStringLiteral("%1,00").arg(i), QStringLiteral("П%1").arg(i),
                         QStringLiteral("Предмет %1").arg(i)});
        fill(rows);
    }

    QString marks() const
    {
        // One character per data row, rows counted from 1, so "1000000" means only the first of
        // seven rows is tagged.
        QString out;
        for (int r = 1; r <= logic.contractsGrid.dataRowCount(); ++r)
            out += logic.contractsGrid.mark(r);
        return out;
    }

    void clickRow(int row, Qt::KeyboardModifiers keys = Qt::NoModifier, bool twice = false)
    {
        // Sends raw mouse events to the viewport at the centre of column 1 of the row, so
        // selection and modifier keys go through the view's own mouse handling. With twice, a
        // double-click and its release follow the first click; the tests use this as the way to
        // tag a row.
        QWidget* target = grid->viewport();
        const QPoint pos = grid->cellRect(1, row).center();
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton, buttons, keys);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (twice) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
    }

    QString totals()
    {
        // Pending events run first so that a change made just before is reflected in the label's
        // text.
        QApplication::processEvents();
        return window.findChild<QLabel*>(QStringLiteral("ContractsTotals"))->text();
    }

    QTemporaryDir dir;
    ScriptedBoxes boxes;
    TDataModule1 dataModule{boxes};
    MainLogic logic{dataModule, boxes, [] { return 2026; }};
    TForm_zorv2velmar window{logic, boxes};
    ContractsGridView* grid = nullptr;
};

TEST_F(ManyContracts, SpaceShiftRangeCtrlClickAndCtrlAGiveTheMarksOfDoubleClicks)
{
    fill(7);
    // The same rows tagged by double-clicks, one row at a time.
    auto doubleClicked = [this](std::initializer_list<int> rows) {
        const QString before = marks();
        for (int r : rows)
            clickRow(r, Qt::NoModifier, true);
        const QString after = marks();
        for (int r = 1; r <= logic.contractsGrid.dataRowCount(); ++r)
            logic.contractsGrid.setMark(r, before[r - 1]);
        return after;
    };

    // Double-clicking rows 1, 3, 4, 5 and 7 from all untagged gives "1011101"; the grid is then
    // restored to all zeros.
    const QString byMouse = doubleClicked({1, 3, 4, 5, 7});
    clickRow(1);
    QTest::keyClick(grid, Qt::Key_Space);  // one row: as a double-click
    EXPECT_EQ(marks(), QStringLiteral("1000000"));
    clickRow(3);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{3, 4, 5}));
    // Ctrl-click adds row 7 to the range 3–5 without dropping it.
    clickRow(7, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{3, 4, 5, 7}));
    // Space on rows 3, 4, 5 and 7, on top of row 1 already tagged, gives "1011101", the same as
    // the double-clicks.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(marks(), byMouse);
    // When every selected row is already tagged, Space untags them all; row 1 lies outside the
    // selection and keeps its mark.
    QTest::keyClick(grid, Qt::Key_Space);  // all of them tagged: all untagged
    EXPECT_EQ(marks(), QStringLiteral("1000000"));

    // Shift-click extends from row 2 to row 6. The tag action then gives "1111110", and the untag
    // action clears only rows 2–6, leaving "1000000".
    clickRow(2);
    clickRow(6, Qt::ShiftModifier);
    EXPECT_EQ(grid->selectedRows(), (QList<int>{2, 3, 4, 5, 6}));
    grid->tagSelectedAction()->trigger();
    EXPECT_EQ(marks(), QStringLiteral("1111110"));
    grid->untagSelectedAction()->trigger();
    EXPECT_EQ(marks(), QStringLiteral("1000000"));

    // Double-clicks on rows 2–7 over row 1's mark give "1111111", which Ctrl+A must match.
    const QString everyRow = doubleClicked({2, 3, 4, 5, 6, 7});
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(marks(), everyRow);
    EXPECT_EQ(marks(), QStringLiteral("1111111"));
    // Ctrl+Shift+A clears every mark, including row 1's.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(marks(), QStringLiteral("0000000"));

    // The context menu holds the four actions with their keys.
    QStringList menu;
    // Separators are skipped; each remaining action is listed as its text followed by its
    // shortcut.
    for (QAction* a : grid->actions())
        if (!a->isSeparator())
            menu << a->text() + u' ' + a->shortcut().toString();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("Отметить все Ctrl+A"), QStringLiteral("Снять все отметки Ctrl+Shift+A"),
                                 QStringLiteral("Отметить выделенные +"), QStringLiteral("Снять отметку с выделенных -"),
                                 QStringLiteral("Копировать Ctrl+C")}));
    // ActionsContextMenu makes the view's own actions its right-click menu, so the list above is
    // exactly what the user sees.
    EXPECT_EQ(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
}

TEST_F(ManyContracts, SelectedRowsAreSilverAndTaggedOnesStayGreen)
{
    fill(6);
    // Row 3 is tagged and also falls inside the Shift-selected range 2–4. Expecting it green means
    // the tag colour wins over the selection colour.
    logic.contractsGrid.setMark(3, kMarkTagged);
    clickRow(2);
    clickRow(4, Qt::ShiftModifier);
    clickRow(6, Qt::ControlModifier);
    QApplication::processEvents();
    const QImage image = grid->viewport()->grab().toImage();
    auto background = [&](int row) {
        // The colour is sampled 3 px in from the bottom-right corner of the column 4 cell, clear
        // of the cell's text.
        const QRect cell = grid->cellRect(4, row);
        return image.pixelColor(cell.right() - 3, cell.bottom() - 3);
    };
    const QColor silver = QColor::fromRgb(0xC0C0C0), green = QColor::fromRgb(0x54FF95), white = QColor::fromRgb(0xFFFFFF);
    const QList<QColor> expected{white, silver, green, silver, white, silver};
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(background(row), expected[row - 1]) << "row " << row;
}

TEST_F(ManyContracts, TotalsLineCountsTheTaggedSumsAndFollowsEveryChange)
{
    // The sums mix a comma and a dot as decimal separators, and one sum is not a number at all.
    fill({{QStringLiteral("К-1"), QStringLiteral("1000,50"), {}, {}},
          {QStringLiteral("К-2"), QStringLiteral("2000.25"), {}, {}},
          {QStringLiteral("К-3"), QStringLiteral("сто рублей"), {}, {}},
          {QStringLiteral("К-4"), QStringLiteral("1234567.8"), {}, {}},
          {QStringLiteral("К-5"), QStringLiteral("99"), {}, {}}});
    EXPECT_EQ(totals(), QStringLiteral("Контрактов: 5 · отмечено: 0 на сумму 0,00"));

    for (int r : {1, 2, 3, 4})
        logic.contractsGrid.setMark(r, kMarkTagged);
    // Rows 1–4 tagged: 1000.50 + 2000.25 + 1234567.80 = 1237568.55. Row 3's text cannot be read,
    // so it is counted as tagged but noted as one unread sum. Thousands are grouped with thin
    // spaces.
    EXPECT_EQ(totals(), QStringLiteral("Контрактов: 5 · отмечено: 4 на сумму 1\u2009237\u2009568,55 (1 сумм не прочитано)"));

    clickRow(5);
    QTest::keyClick(grid, Qt::Key_Space);
    // Tagging row 5 adds 99: 1237568.55 + 99 = 1237667.55.
    EXPECT_EQ(totals(), QStringLiteral("Контрактов: 5 · отмечено: 5 на сумму 1\u2009237\u2009667,55 (1 сумм не прочитано)"));
    logic.contractsGrid.setMark(3, kMarkUntagged);
    // Untagging row 3, the unreadable one, drops the note and leaves the sum unchanged.
    EXPECT_EQ(totals(), QStringLiteral("Контрактов: 5 · отмечено: 4 на сумму 1\u2009237\u2009667,55"));
    DeleteAllRows(logic.contractsGrid);
    // With no rows left, the counts and the sum go back to zero.
    EXPECT_EQ(totals(), QStringLiteral("Контрактов: 0 · отмечено: 0 на сумму 0,00"));

    // roublesText takes whole hundredths: -123456789 gives -1 234 567,89, 5 gives 0,05, and 100000
    // gives 1 000,00.
    EXPECT_EQ(roublesText(-123456789), QStringLiteral("-1\u2009234\u2009567,89"));
    EXPECT_EQ(roublesText(5), QStringLiteral("0,05"));
    EXPECT_EQ(roublesText(100000), QStringLiteral("1\u2009000,00"));
}

TEST_F(ManyContracts, FindMovesTheSelectionForwardBackwardAroundAndSaysWhenNothingMatches)
{
    fill({{QStringLiteral("0173200001420260001"), {}, QStringLiteral("ООО Ромашка"), QStringLiteral("Бумага")},
          {QStringLiteral("К-2"), {}, QStringLiteral("ИП Лебедев"), QStringLiteral("Картриджи")},
          {QStringLiteral("К-3"), {}, QStringLiteral("АО Север"), QStringLiteral("БУМАГА для принтера")},
          {QStringLiteral("К-4"), {}, QStringLiteral("ООО Юг"), QStringLiteral("Тонер")}});
    logic.controls.contractImportEnabled = true;
    window.showState();
    auto* find = window.findChild<ContractsFindBar*>(QStringLiteral("ContractsFind"));
    ASSERT_NE(find, nullptr);
    // The find bar stays hidden until Ctrl+F is pressed in the grid.
    EXPECT_FALSE(find->isVisible());

    clickRow(2);
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find->isVisible());
    QLineEdit* field = find->field();
    EXPECT_TRUE(field->hasFocus());

    // The search starts at the current row 2, which does not match. Row 3 contains "БУМАГА", and
    // the match ignores case, so row 3 becomes current and is the only selected row.
    type(field, QStringLiteral("бУмАг"));  // from the current row on, any case
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->selectedRows(), QList<int>{3});
    EXPECT_EQ(find->state(), QString());
    // The next match after row 3 wraps past the end to row 1, and the state says so.
    QTest::keyClick(field, Qt::Key_Return);  // next: past the end, from the top
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(find->state(), QStringLiteral("Дошли до конца, с начала"));
    QTest::keyClick(field, Qt::Key_F3);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(find->state(), QString());
    // Shift+F3 searches backward: from 3 to 1, then past the top, wrapping to 3 with its own note.
    QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentRow(), 1);
    QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);  // previous: past the top, from the end
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(find->state(), QStringLiteral("Дошли до начала, с конца"));

    field->clear();
    type(field, QStringLiteral("лебедев"));
    EXPECT_EQ(grid->currentRow(), 2);
    // "лебедева" matches no row, so the current row stays at 2, the state says nothing was found,
    // and no rows are hidden.
    type(field, QStringLiteral("а"));
    EXPECT_EQ(grid->currentRow(), 2);  // stays where it was
    EXPECT_EQ(find->state(), QStringLiteral("Не найдено"));
    EXPECT_EQ(logic.contractsGrid.dataRowCount(), 4);  // nothing hidden
    EXPECT_TRUE(boxes.shown.isEmpty());                 // Enter in the field never started a transfer

    // Escape hides the bar and gives focus back to the grid.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(ManyContracts, CtrlCCopiesTheSelectedRowsAsTabSeparatedText)
{
    // Row 2's supplier holds a tab and its subject holds a newline, so quoting is exercised.
    fill({{QStringLiteral("К-1"), QStringLiteral("10"), QStringLiteral("А"), QStringLiteral("один")},
          {QStringLiteral("К-2"), QStringLiteral("20"), QStringLiteral("Б\tВ"), QStringLiteral("две\nстроки")},
          {QStringLiteral("К-3"), QStringLiteral("30"), QStringLiteral("Г"), QStringLiteral("три")},
          {QStringLiteral("К-4"), QStringLiteral("40"), QStringLiteral("Д"), QStringLiteral("четыре")}});
    clickRow(2);
    clickRow(4, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // A header line comes first. Fields containing a tab or a newline are wrapped in double
    // quotes, and the empty date column still takes its place between tabs.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Номер контракта\tДата контракта\tСумма\tПоставщик\tПредмет контракта\n"
                             "К-2\t\t20\t\"Б\tВ\"\t\"две\nстроки\"\n"
                             "К-3\t\t30\tГ\tтри\n"
                             "К-4\t\t40\tД\tчетыре\n"));

    // The log copies its selected rows the same way.
    LogUpdate(logic.logGrid, QStringLiteral("ContractsGrid"), QStringLiteral("К-1"), QStringLiteral("10"),
              QStringLiteral("А"), FailureState{});
    window.showState();
    auto* log = window.findChild<StringGridView*>(QStringLiteral("LogGrid"));
    // The log tab is brought in front and focused so the keys below reach the log grid.
    window.findChild<QTabWidget*>()->setCurrentIndex(1);
    log->setFocus();
    // Ctrl+A selects every log row; Ctrl+C then copies them under the log's own header.
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("Номер документа\tСумма\tКонтрагент\tРезультат импорта\n"
                             "К-1\t10\tА\tИмпорт завершен успешно\n"));
}

TEST_F(ManyContracts, DraggingATitleEdgeWidensTheColumnAndACutTextShowsInItsTooltip)
{
    // A 20-character number, too long for the log's first column at its starting width.
    const QString number = QStringLiteral("01732000014202600012");
    LogUpdate(logic.logGrid, QStringLiteral("ContractsGrid"), number, QStringLiteral("10"), QStringLiteral("А"),
              FailureState{});
    window.findChild<QTabWidget*>()->setCurrentIndex(1);
    window.showState();
    auto* log = window.findChild<StringGridView*>(QStringLiteral("LogGrid"));
    QApplication::processEvents();
    // The viewport is rendered before each cut-text check in this test.
    log->viewport()->grab();

    // The first column starts at 114 px, too narrow for the number, so the number's tooltip is the
    // full text. "10" fits in its column and has no tooltip.
    EXPECT_EQ(logic.logGrid.columnWidth(0), 114);
    EXPECT_TRUE(log->cellTextIsCut(0, 1));
    EXPECT_EQ(log->toolTipFor(0, 1), number);
    EXPECT_EQ(log->toolTipFor(1, 1), QString());  // "10" fits

    const QRect title = log->cellRect(0, 0);
    // One pixel past the right edge of column 0's title, where the cursor turns into the split
    // cursor and a drag resizes the column.
    const QPoint edge(title.right() + 1, title.center().y());
    QWidget* target = log->viewport();
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseMove, edge, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(target->cursor().shape(), Qt::SplitHCursor);
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    // Dragging 86 px to the right gives 114 + 86 = 200, wide enough that the number is no longer
    // cut.
    send(QEvent::MouseMove, edge + QPoint(86, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, edge + QPoint(86, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(logic.logGrid.columnWidth(0), 200);
    log->viewport()->grab();
    EXPECT_FALSE(log->cellTextIsCut(0, 1));
    EXPECT_EQ(log->toolTipFor(0, 1), QString());

    // A row text of the program's own comes first, a cut text below it.
    log->setRowToolTip([](int row) { return QStringLiteral("строка %1").arg(row); });
    EXPECT_EQ(log->toolTipFor(0, 1), QStringLiteral("строка 1"));
    // Narrowing the column to 60 px cuts the number again, so the full text follows the row
    // tooltip after a blank line.
    logic.logGrid.setColumnWidth(0, 60);
    log->viewport()->grab();
    EXPECT_EQ(log->toolTipFor(0, 1), QStringLiteral("строка 1\n\n") + number);
}

TEST_F(ManyContracts, TheLogIsSavedAsCsvWhereTheUserChoosesAndTheJournalNoteShows)
{
    LogUpdate(logic.logGrid, QStringLiteral("ContractsGrid"), QStringLiteral("К-1"), QStringLiteral("10,5"),
              QStringLiteral("ООО \"А\""), FailureState{});
    // The second entry is a failing one, so its result text and its last column differ from the
    // first entry's.
    LogUpdate(logic.logGrid, QStringLiteral("ContractsGrid"), QStringLiteral("К-2"), QStringLiteral("20"),
              QStringLiteral("Б"), FailureState{3, {}});
    window.showState();
    const QString path = dir.filePath(QStringLiteral("журнал.csv"));
    QString proposed;
    // The chooser records the proposed name and returns a .csv path. The proposal ends in .xlsx,
    // but the returned path decides the format written.
    window.setSaveFileChooser([&](const QString& proposal) {
        proposed = proposal;
        return path;
    });
    window.findChild<QPushButton*>(QStringLiteral("SaveLogBtn"))->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".xlsx")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The CSV starts with a UTF-8 byte-order mark, separates fields with semicolons, ends lines
    // with CRLF, and doubles the quotes inside a quoted field. A last column says да or нет for
    // success.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF")
                                  + QStringLiteral("Номер документа;Сумма;Контрагент;Результат импорта;Успешно\r\n"
                                                   "К-1;10,5;\"ООО \"\"А\"\"\";Импорт завершен успешно;да\r\n"
                                                   "К-2;20;Б;Не указана дата окончания договора;нет\r\n")
                                        .toUtf8());

    // The first choice, a workbook (read back cell by cell in the journal's tests).
    const QString workbook = dir.filePath(QStringLiteral("журнал.xlsx"));
    window.setSaveFileChooser([&](const QString&) { return workbook; });
    window.findChild<QPushButton*>(QStringLiteral("SaveLogBtn"))->click();
    QFile book(workbook);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    // An .xlsx workbook is a ZIP archive, so the file must begin with the ZIP local-header
    // signature, and no box is shown.
    EXPECT_TRUE(book.read(4) == QByteArray("PK\x03\x04", 4));
    EXPECT_TRUE(boxes.messages().isEmpty());

    // A file that cannot be written is said in a box; nothing else happens.
    window.setSaveFileChooser([&](const QString&) { return dir.filePath(QStringLiteral("нет/такой/папки.csv")); });
    window.findChild<QPushButton*>(QStringLiteral("SaveLogBtn"))->click();
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_TRUE(boxes.messages().first().startsWith(QStringLiteral("Не удалось сохранить журнал в файл")));
    window.setSaveFileChooser([&](const QString&) { return dir.filePath(QStringLiteral("нет/такой/папки.xlsx")); });
    window.findChild<QPushButton*>(QStringLiteral("SaveLogBtn"))->click();
    ASSERT_EQ(boxes.messages().size(), 2);
    EXPECT_TRUE(boxes.messages().last().startsWith(QStringLiteral("Не удалось сохранить журнал в файл")));

    QString opened;
    // The journal lives in a folder under the temporary directory. Opening it hands that path to
    // the folder opener, and the folder exists by the time the opener gets it.
    logic.journal = TransferJournal(dir.filePath(QStringLiteral("journal")));
    window.setFolderOpener([&](const QString& folder) { opened = folder; });
    window.findChild<QPushButton*>(QStringLiteral("OpenJournalFolderBtn"))->click();
    EXPECT_EQ(opened, dir.filePath(QStringLiteral("journal")));
    EXPECT_TRUE(QFileInfo(opened).isDir());

    // The note stays empty until logic.journalNote is set and showState copies it into the label.
    auto* note = window.findChild<QLabel*>(QStringLiteral("JournalNote"));
    EXPECT_EQ(note->text(), QString());
    logic.journalNote = QStringLiteral("Журнал переноса не записан");
    window.showState();
    EXPECT_EQ(note->text(), QStringLiteral("Журнал переноса не записан"));
}

}  // namespace
