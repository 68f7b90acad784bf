// Tagging many rows, finding a row by its text, and grid rows as text for other programs.
#include "grids/grid_operations.h"
#include "grids/grid_text.h"
#include "grids/row_marks.h"
#include "import/import_log.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a contracts grid with no view. GridUpdate with mode 2 prepares it, the same mode the view
// tests use for this grid. Each given list then becomes one appended row, with cell c written to
// column c. An empty list still appends a blank data row, so contracts({{}, {}, {}, {}}) gives
// four data rows.
std::unique_ptr<GridModel> contracts(const QList<QStringList>& rows)
{
    auto grid = std::make_unique<GridModel>(QStringLiteral("ContractsGrid"));
    GridUpdate(*grid, 2);
    for (const QStringList& cells : rows) {
        // appendRow returns the index of the new row, and setCell takes that index after the
        // column.
        const int r = grid->appendRow();
        for (int c = 0; c < cells.size(); ++c)
            grid->setCell(c, r, cells[c]);
    }
    return grid;
}

// Joins the mark of every data row from 1 to dataRowCount into one string. For example, "0110"
// means rows 2 and 3 carry the tagged mark and rows 1 and 4 do not.
QString marks(const GridModel& grid)
{
    QString out;
    for (int r = 1; r <= grid.dataRowCount(); ++r)
        out += grid.mark(r);
    return out;
}

}  // namespace

// Checks ToggleRows against GridDblClick on twin grids, then the bulk tagging calls and how many
// change signals they send.
TEST(ManyRowTagging, OneRowTogglesAsDoubleClickSeveralFollowAnyUntagged)
{
    auto rows = contracts({{}, {}, {}, {}});
    GridModel& grid = *rows;
    grid.setMark(2, kMarkTagged);
    grid.setMark(4, kMarkTransferred);

    // The twin grid starts with the same marks, so any difference after the loop comes from
    // ToggleRows versus a double click.
    auto other = contracts({{}, {}, {}, {}});
    GridModel& byDoubleClick = *other;
    byDoubleClick.setMark(2, kMarkTagged);
    byDoubleClick.setMark(4, kMarkTransferred);
    // Row 2 starts tagged and row 4 transferred. The expected "0000" shows that toggling a
    // transferred row leaves it untagged, not tagged.
    for (int r : {2, 4}) {
        ToggleRows(grid, {r});
        GridDblClick(byDoubleClick, r);
    }
    EXPECT_EQ(marks(grid), marks(byDoubleClick));
    EXPECT_EQ(marks(grid), QStringLiteral("0000"));

    ToggleRows(grid, {1, 2});  // any untagged: all tagged
    EXPECT_EQ(marks(grid), QStringLiteral("1100"));
    ToggleRows(grid, {1, 2});  // all tagged: all untagged
    EXPECT_EQ(marks(grid), QStringLiteral("0000"));
    ToggleRows(grid, {2, 3, 9, 0});  // rows outside the data rows are left alone
    EXPECT_EQ(marks(grid), QStringLiteral("0110"));

    // Change signals are counted only from here on. The four bulk actions below must each emit
    // changed exactly once, even when all four rows change.
    int changes = 0;
    QObject::connect(&grid, &GridModel::changed, [&changes] { ++changes; });
    TagAllRows(grid);
    EXPECT_EQ(marks(grid), QStringLiteral("1111"));
    SetRowsTagged(grid, {1, 3}, false);
    EXPECT_EQ(marks(grid), QStringLiteral("0101"));
    SetRowsTagged(grid, {3}, true);
    EXPECT_EQ(marks(grid), QStringLiteral("0111"));
    UntagAllRows(grid);
    EXPECT_EQ(marks(grid), QStringLiteral("0000"));
    EXPECT_EQ(changes, 4);  // one change per action, however many rows
    EXPECT_EQ(grid.mark(grid.dataRowCount() + 1), QChar());  // the blank row below is not tagged
}

// Each case starts at a row, moves by a FindStep and expects a row (-1 for none) and whether the
// search passed an end of the grid.
TEST(FindRow, StepsForwardBackwardWrapsAndIgnoresCaseAndColumnsNotSearched)
{
    const auto rows = contracts({
        {QStringLiteral("0173200001420260001"), QStringLiteral("2026-01-10"), QStringLiteral("100"),
         QStringLiteral("ООО «Ромашка»"), QStringLiteral("Бумага")},
        {QStringLiteral("К-2"), QStringLiteral("2026-01-11"), QStringLiteral("ромашка 200"), QStringLiteral("ИП Лебедев"),
         QStringLiteral("Картриджи")},
        {QStringLiteral("К-3"), QStringLiteral("2026-01-12"), QStringLiteral("300"), QStringLiteral("АО Север"),
         QStringLiteral("бумага для ПРИНТЕРА")},
    });
    const GridModel& grid = *rows;
    // The cases show which columns this list covers: number, supplier and subject, but not date or
    // sum.
    const QList<int> columns = contractsFindColumns();
    struct Case {
        const char16_t* text;
        int from;
        FindStep step;
        int row;
        bool wrapped;
    };
    // Example: "420260001" from row 2 with FromHere checks rows 2 and 3, finds no match, then
    // wraps to row 1, so wrapped is true. "ромашка" in row 2 sits only in the sum column, so from
    // row 1 Next passes rows 2 and 3 and wraps back to row 1.
    const Case cases[] = {
        {u"БУМАГА", 1, FindStep::FromHere, 1, false},   // Cyrillic, any case; the current row counts
        {u"бумага", 1, FindStep::Next, 3, false},
        {u"бумага", 3, FindStep::Next, 1, true},        // past the end: from the top
        {u"бумага", 1, FindStep::Previous, 3, true},    // past the top: from the end
        {u"бумага", 3, FindStep::Previous, 1, false},
        {u"принтера", 1, FindStep::FromHere, 3, false},
        {u"420260001", 2, FindStep::FromHere, 1, true},  // the number column
        {u"лебедев", 3, FindStep::Next, 2, true},        // the supplier column
        {u"ромашка", 1, FindStep::Next, 1, true},        // the sum column is not searched: only row 1
        {u"2026-01", 1, FindStep::FromHere, -1, false},  // nor the date
        {u"нет такого", 1, FindStep::Next, -1, false},
        {u"", 1, FindStep::FromHere, -1, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // fromUtf16 is needed because the case texts are char16_t literals.
        const FindResult found = findRow(grid, text, c.from, c.step, columns);
        // The streamed text and start row name the failing case.
        EXPECT_EQ(found.row, c.row) << text.toStdString() << " from " << c.from;
        EXPECT_EQ(found.wrapped, c.wrapped) << text.toStdString() << " from " << c.from;
    }
    // An empty grid yields -1 even for a one-letter search.
    EXPECT_EQ(findRow(*contracts({}), QStringLiteral("а"), 1, FindStep::Next, columns).row, -1);
}

TEST(RowsAsText, TabSeparatedWithTitleLineAndQuotedCellsThatHoldTabsOrLineBreaks)
{
    const auto rows = contracts({
        {QStringLiteral("К-1"), QStringLiteral("2026-01-10"), QStringLiteral("1 000,50"), QStringLiteral("ООО \"А\""),
         QStringLiteral("две\nстроки")},
        {QStringLiteral("К-2"), QStringLiteral("2026-01-11"), QStringLiteral("200"), QStringLiteral("таб\tвнутри"),
         QStringLiteral("\"в кавычках\"")},
        {QStringLiteral("К-3"), QString(), QStringLiteral("300"), QStringLiteral("Б"), QStringLiteral("windows\r\nконец")},
        {QStringLiteral("К-4"), {}, {}, {}, {}},
    });
    // The first line is the column titles, and row 4 is left out because it is not listed. An
    // empty date gives two adjacent tabs. A cell with a tab or a line break is quoted. A quote in
    // the middle of a cell ("ООО \"А\"") leaves it unquoted, but a leading quote makes it quoted
    // with every quote doubled.
    EXPECT_EQ(rowsAsTabSeparated(*rows, {1, 2, 3}),
              QStringLiteral("Номер контракта\tДата контракта\tСумма\tПоставщик\tПредмет контракта\n"
                             "К-1\t2026-01-10\t1 000,50\tООО \"А\"\t\"две\nстроки\"\n"
                             "К-2\t2026-01-11\t200\t\"таб\tвнутри\"\t\"\"\"в кавычках\"\"\"\n"
                             "К-3\t\t300\tБ\t\"windows\r\nконец\"\n"));
}

TEST(RowsAsText, ErpTextsStayTextAndSumsAreNumbersForASpreadsheet)
{
    struct Case {
        const char16_t* text;
        const char16_t* asText;
        const char16_t* asSum;
    };
    // Each case gives the text, its spreadsheetText form and its spreadsheetSum form. Worked
    // contrasts: "-1" needs an apostrophe as text but not as a sum. "67432.48" as a sum becomes
    // "67432,48". "7701234567" keeps an apostrophe as text but not as a sum. A nine-digit
    // "123456789" needs none.
    const Case cases[] = {
        {u"=1+1", u"'=1+1", u"'=1+1"},
        {u"@SUM(1;2)", u"'@SUM(1;2)", u"'@SUM(1;2)"},
        {u"+7", u"'+7", u"'+7"},
        {u"-1", u"'-1", u"-1"},  // a negative sum is a number, not a formula
        {u"\tтаб", u"'\tтаб", u"'\tтаб"},
        {u"\rвозврат", u"'\rвозврат", u"'\rвозврат"},
        {u"1732000014202600000123", u"'1732000014202600000123", u"'1732000014202600000123"},
        {u"7701234567", u"'7701234567", u"7701234567"},  // an INN; as a sum, ten digits are exact
        {u"0123", u"'0123", u"0123"},
        {u"123456789", u"123456789", u"123456789"},  // a short number loses nothing
        {u"67432.48", u"67432.48", u"67432,48"},
        {u"-5.5", u"'-5.5", u"-5,5"},
        {u"1 000,50", u"1 000,50", u"1 000,50"},
        {u"К-1", u"К-1", u"К-1"},
        {u"a=b", u"a=b", u"a=b"},
        {u"'уже", u"'уже", u"'уже"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(spreadsheetText(text), QString::fromUtf16(c.asText)) << text.toStdString();
        EXPECT_EQ(spreadsheetSum(text), QString::fromUtf16(c.asSum)) << text.toStdString();
    }

    // A copy: the sum column by its title, the other cells as texts; the grid keeps its texts.
    const auto rows = contracts({
        {QStringLiteral("=1+1"), QStringLiteral("2026-01-10"), QStringLiteral("67432.48"), QStringLiteral("-Б"),
         QStringLiteral("\tпредмет")},
    });
    // The third column goes through the sum form and the others through the text form. The
    // apostrophe-prefixed "\tпредмет" still holds a tab, so it is quoted as well.
    EXPECT_EQ(rowsAsTabSeparated(*rows, {1}),
              QStringLiteral("Номер контракта\tДата контракта\tСумма\tПоставщик\tПредмет контракта\n"
                             "'=1+1\t2026-01-10\t67432,48\t'-Б\t\"'\tпредмет\"\n"));
    // Converting for the copy leaves the grid cell as it was.
    EXPECT_EQ(rows->cell(0, 1), QStringLiteral("=1+1"));
}

TEST(RowsAsText, CsvFieldsAndTheLogAsCsv)
{
    // A CSV field is quoted only when needed: for a semicolon, a quote, a line break or a leading
    // space.
    EXPECT_EQ(csvField(QStringLiteral("просто")), QStringLiteral("просто"));
    EXPECT_EQ(csvField(QStringLiteral("a;b")), QStringLiteral("\"a;b\""));
    EXPECT_EQ(csvField(QStringLiteral("ООО \"А\"")), QStringLiteral("\"ООО \"\"А\"\"\""));
    EXPECT_EQ(csvField(QStringLiteral("две\nстроки")), QStringLiteral("\"две\nстроки\""));
    EXPECT_EQ(csvField(QStringLiteral(" 12")), QStringLiteral("\" 12\""));
    // Fields are joined by semicolons, an empty QString gives an empty field, and each line ends
    // with CRLF.
    EXPECT_EQ(csvLine({QStringLiteral("a"), QString(), QStringLiteral("c")}), QStringLiteral("a;;c\r\n"));

    GridModel log(QStringLiteral("LogGrid"));
    GridUpdate(log, 1);
    // FailureState{} records a success. A code with a detail text, such as 13 with "\"901", picks
    // a failure message that contains the detail.
    LogUpdate(log, QStringLiteral("ContractsGrid"), QStringLiteral("К-1"), QStringLiteral("100,5"),
              QStringLiteral("П1"), FailureState{});
    LogUpdate(log, QStringLiteral("ContractsGrid"), QStringLiteral("К-2"), QStringLiteral("7"), QStringLiteral("П2"),
              FailureState{13, QStringLiteral("\"901")});
    // The log has its own title line. Sums are written as given, and the last column reads да or
    // нет. The failure message holds quotes, so it is quoted and its quotes are doubled.
    EXPECT_EQ(logEntriesAsCsv(log),
              QStringLiteral("Номер документа;Сумма;Контрагент;Результат импорта;Успешно\r\n"
                             "К-1;100,5;П1;Импорт завершен успешно;да\r\n"
                             "К-2;7;П2;\"Не определен код главы (КВСР) \"\"901\"\"\";нет\r\n"));
}
