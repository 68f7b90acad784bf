/*
 * Checks the pieces the GUI uses to show an import: the outcome text for each failure code, the
 * log grid that LogUpdate fills, the counter caption, and the colours of contract and log rows.
 * kOutcomes pairs every code with the text outcomeText must give, %1 marking where the detail
 * goes. newLog builds a log grid whose row 0 is the title, so log entries start at row 1, and
 * LogUpdate writes number, sum, a third value and the outcome text into one row and marks it
 * success or failure. The colour functions read those marks together with the selection state, so
 * the log tests first write entries and then ask for colours.
 */
#include "grids/cell_colours.h"
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/import_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Only when the sender is this grid does a failure entry get its outcome text; a success gets it
// from any sender.
const QString kContracts = QStringLiteral("ContractsGrid");

struct OutcomeCase {
    int code;
    const char16_t* text;  // %1 stands for the failure detail
};

// Codes with no text of their own, -1, 100 and the gaps 1, 2, 6, 14, 19 and 23, all fall back to
// the server error text with the detail in it.
const OutcomeCase kOutcomes[] = {
    {0, u"Импорт завершен успешно"},
    {3, u"Не указана дата окончания договора"},
    {4, u"Не определена организация-поставщик: не задан ИНН"},
    {5, u"Не определена организация-поставщик: не задан расчетный счет"},
    {7, u"Не определена организация-поставщик: не найден контрагент с %1"},
    {8, u"Не определена организация-поставщик: найдено несколько контрагентов с %1"},
    {9, u"Не определена организация-заказчик: не задан ИНН"},
    {10, u"Не определена организация-заказчик: не найден контрагент с %1"},
    {11, u"Не определена организация-заказчик: найдено несколько контрагентов с %1"},
    {12, u"Не определен вид бюджета"},
    {13, u"Не определен код главы (КВСР) %1\""},
    {15, u"Не определен код вида расходов (КВР) \"%1\""},
    {16, u"Не определен код КОСГУ \"%1\""},
    {17, u"Не определен код мероприятия \"%1\""},
    {18, u"Не указана дата публикации(регистрации) договора"},
    {20, u"Не определена организация-заказчик: не задан лицевой счет"},
    {21, u"Лицевой счет организации-заказчика не определен, т.к. не задан ПБЕ для спецификации контракта"},
    {22, u"Лицевой счет %1 организации-заказчика не определен"},
    {100, u"Ошибка на сервере: %1"},
    {1, u"Ошибка на сервере: %1"},
    {2, u"Ошибка на сервере: %1"},
    {6, u"Ошибка на сервере: %1"},
    {14, u"Ошибка на сервере: %1"},
    {19, u"Ошибка на сервере: %1"},
    {23, u"Ошибка на сервере: %1"},
    {-1, u"Ошибка на сервере: %1"},
    // A cause of the program's own: its detail is the whole text, which says what happened.
    {kOwnFailureCode, u"%1"},
};

// The caller owns the returned grid; every test here wraps it in a unique_ptr.
GridModel* newLog()
{
    auto* log = new GridModel(QStringLiteral("LogGrid"));
    GridUpdate(*log, 1);
    return log;
}

// Reads one row left to right; cell takes the column first, then the row.
QStringList rowCells(const GridModel& grid, int row)
{
    QStringList cells;
    for (int col = 0; col < grid.columnCount(); ++col)
        cells << grid.cell(col, row);
    return cells;
}

}  // namespace

TEST(OutcomeText, EveryFailureCodeWithAndWithoutDetail)
{
    // Each case runs with a null detail and with a multi-line one, so %1 must be replaced
    // literally, line break included, and a text without %1 must come out the same both times.
    for (const QString& detail : {QString(), QStringLiteral("ИНН 7701 р/счет 40702\nстрока 2")}) {
        for (const OutcomeCase& c : kOutcomes) {
            QString expected = QString::fromUtf16(c.text);
            expected.replace(QStringLiteral("%1"), detail);
            EXPECT_EQ(outcomeText(c.code, detail), expected) << "code " << c.code;
        }
    }
}

TEST(LogUpdate, WritesOneEntryPerCallWithItsMark)
{
    std::unique_ptr<GridModel> log(newLog());
    // With code 0 the detail is dropped and the success text is written instead.
    LogUpdate(*log, kContracts, QStringLiteral("К-1"), QStringLiteral("100.50"), QStringLiteral("S1"),
              {0, QStringLiteral("left over from before")});
    LogUpdate(*log, kContracts, QStringLiteral("К-2"), QStringLiteral("7"), QStringLiteral("S2"),
              {13, QStringLiteral("902")});
    LogUpdate(*log, QStringLiteral("LogGrid"), QStringLiteral("К-3"), QString(), QStringLiteral("S3"),
              {7, QStringLiteral("ИНН 1")});
    LogUpdate(*log, QStringLiteral("LogGrid"), QStringLiteral("К-4"), QString(), QString(), {0, QString()});

    // Four calls give four data rows plus the title row, so rowCount is 5; column 3 holds the
    // outcome text.
    EXPECT_EQ(log->dataRowCount(), 4);
    EXPECT_EQ(log->rowCount(), 5);
    EXPECT_EQ(rowCells(*log, 1),
              (QStringList{QStringLiteral("К-1"), QStringLiteral("100.50"), QStringLiteral("S1"),
                           QStringLiteral("Импорт завершен успешно")}));
    EXPECT_EQ(log->mark(1), kMarkLogSuccess);
    EXPECT_EQ(log->cell(3, 2), QStringLiteral("Не определен код главы (КВСР) 902\""));
    EXPECT_EQ(log->mark(2), kMarkLogFailure);
    // A failure reported for another grid has no outcome text, but is still a failure.
    EXPECT_EQ(log->cell(3, 3), QString());
    EXPECT_EQ(log->mark(3), kMarkLogFailure);
    // Success does not depend on the sender.
    EXPECT_EQ(log->cell(3, 4), QStringLiteral("Импорт завершен успешно"));
    EXPECT_EQ(log->mark(4), kMarkLogSuccess);
}

TEST(LogUpdate, ANewRunReplacesThePreviousEntries)
{
    std::unique_ptr<GridModel> log(newLog());
    for (int i = 0; i < 5; ++i)
        LogUpdate(*log, kContracts, QStringLiteral("old%1").arg(i), QStringLiteral("1"), QStringLiteral("S"),
                  {100, QStringLiteral("boom")});

    // Setting the data row count to zero drops the five old entries, so the next LogUpdate writes
    // at row 1 again and row 3, past the new end, reads as empty.
    log->setDataRowCount(0);  // what the transfer does when a run starts
    LogUpdate(*log, kContracts, QStringLiteral("new1"), QString(), QString(), {0, QString()});
    LogUpdate(*log, kContracts, QStringLiteral("new2"), QString(), QString(), {0, QString()});

    EXPECT_EQ(log->rowCount(), 3);
    EXPECT_EQ(log->cell(0, 1), QStringLiteral("new1"));
    EXPECT_EQ(rowCells(*log, 2), (QStringList{QStringLiteral("new2"), QString(), QString(),
                                               QStringLiteral("Импорт завершен успешно")}));
    EXPECT_EQ(log->mark(2), kMarkLogSuccess);
    EXPECT_EQ(log->cell(0, 3), QString());
}

TEST(ImportCounter, CaptionIsDashesUntilShownThenCountAndUnit)
{
    ImportCounter counter;
    EXPECT_EQ(counter.caption, QStringLiteral("--"));
    // The caption changes only when showCount runs; setting count alone leaves the old text, so
    // code that counts must call showCount to display the new number.
    counter.showCount();
    EXPECT_EQ(counter.caption, QStringLiteral("0 шт."));
    counter.count = 12;
    EXPECT_EQ(counter.caption, QStringLiteral("0 шт."));  // until shown again
    counter.showCount();
    EXPECT_EQ(counter.caption, QStringLiteral("12 шт."));
}

TEST(CellColours, ContractsRowsByMarkAndSelection)
{
    GridModel grid(kContracts);
    GridUpdate(grid, 2);
    // Each appended row gets one mark; in the cases below, row 2 keeps light green even when
    // selected, while rows 1 and 3 turn silver only when selected, and text is always black.
    for (QChar mark : {kMarkUntagged, kMarkTagged, kMarkTransferred})
        grid.setMark(grid.appendRow(), mark);

    struct Case {
        int row;
        bool selected;
        std::optional<quint32> background;
    } cases[] = {
        {0, false, std::nullopt},  // title: the grid's own colour
        {1, false, kRgbWhite},      {1, true, kRgbSilver},      {2, false, kRgbLightGreen},
        {2, true, kRgbLightGreen},  {3, false, kRgbWhite},      {3, true, kRgbSilver},
    };
    for (const Case& c : cases) {
        const CellColours colours = contractsCellColours(grid, c.row, c.selected);
        EXPECT_EQ(colours.background, c.background) << "row " << c.row << " selected " << c.selected;
        EXPECT_EQ(colours.text, kRgbBlack);
    }

    // A grid emptied while rows were tagged draws its blank row white or silver, never green.
    DeleteAllRows(grid);
    EXPECT_EQ(contractsCellColours(grid, 1, false).background, kRgbWhite);
    EXPECT_EQ(contractsCellColours(grid, 1, true).background, kRgbSilver);
}

TEST(CellColours, LogEntriesByMarkAndSelection)
{
    std::unique_ptr<GridModel> log(newLog());
    // Two entries follow: a success in row 1 and a code-100 failure in row 2.
    LogUpdate(*log, kContracts, QString(), QString(), QString(), {0, QString()});
    LogUpdate(*log, kContracts, QString(), QString(), QString(), {100, QString()});

    // Log text is green or red by outcome, and a background is set only for a selected row; the
    // title row gets no text colour.
    EXPECT_EQ(logCellColours(*log, 1, false).text, kRgbGreen);
    EXPECT_EQ(logCellColours(*log, 1, false).background, std::nullopt);
    EXPECT_EQ(logCellColours(*log, 2, true).text, kRgbRed);
    EXPECT_EQ(logCellColours(*log, 2, true).background, kRgbSilver);
    EXPECT_EQ(logCellColours(*log, 0, false).text, std::nullopt);

    // Once the entries are cleared, row 1 no longer counts as an entry, so it gets no text colour
    // although it was marked as a success.
    log->setDataRowCount(0);
    EXPECT_EQ(logCellColours(*log, 1, false).text, std::nullopt);
}
