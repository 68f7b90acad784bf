/*
 * Turns grid cells into text that spreadsheets and CSV readers keep as written, and searches data
 * rows for a text. Exported data cells pass first through spreadsheetText or spreadsheetSum, which
 * guard their content, then through tabField or csvField, which only quote for the separator in
 * use. findRow walks the data rows in a circle from a start row and reports whether it wrapped.
 */
#include "grids/grid_text.h"

#include "grids/grid_columns.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool rowContains(const GridModel& grid, int row, const QString& text, const QList<int>& columns)
{
    for (int col : columns)
        if (grid.cell(col, row).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

QString tabField(const QString& text)
{
    // Example: a"b is kept as it is, while "x becomes """x".
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r') && !text.startsWith(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool isSumColumn(const GridModel& grid, int col)
{
    return grid.cell(col, 0) == QStringLiteral("Сумма");
}

}  // namespace

QString spreadsheetText(const QString& text)
{
    if (text.isEmpty())
        return text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    const bool formulaLike = formulaStarts.contains(text.front());
    const bool allDigits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Example: 0123 and 1234567890 get an apostrophe, while 123 and a lone 0 stay as they are.
    const bool digitsAtRisk = allDigits && (text.size() >= 10 || (text.size() > 1 && text.front() == u'0'));
    return formulaLike || digitsAtRisk ? u'\'' + text : text;
}

QString spreadsheetSum(const QString& text)
{
    // Up to 15 digits before the point: more than a sheet's number holds is kept whole as text.
    static const QRegularExpression plainDecimal(QStringLiteral("^-?[0-9]{1,15}([.,][0-9]+)?$"));
    // Example: 67432.48 becomes 67432,48, and -12 stays -12 with no apostrophe. 1 000 fails the
    // pattern and comes back from spreadsheetText unchanged.
    if (!plainDecimal.match(text).hasMatch())
        return spreadsheetText(text);
    QString sum = text;
    sum.replace(u'.', u',');
    return sum;
}

QList<int> contractsFindColumns()
{
    return {ContractsColumn::Number, ContractsColumn::Supplier, ContractsColumn::Subject};
}

FindResult findRow(const GridModel& grid, const QString& text, int from, FindStep step, const QList<int>& columns)
{
    const int n = grid.dataRowCount();
    if (text.isEmpty() || n == 0)
        return {};
    const int direction = step == FindStep::Previous ? -1 : 1;
    // Example: n = 5, from = 5, Next gives start = 6, so k = 0 has unwrapped 5 → row 1, wrapped.
    // Previous from row 1 starts at 0, and unwrapped -1 → row 5, wrapped.
    const int start = std::clamp(from, 1, n) + (step == FindStep::FromHere ? 0 : direction);
    for (int k = 0; k < n; ++k) {
        const int unwrapped = start - 1 + direction * k;  // 0-based, may run past either end
        // C++ % keeps the sign of a negative operand, hence the + n. unwrapped never goes below
        // -n, so one + n suffices.
        const int row = (unwrapped % n + n) % n + 1;
        if (rowContains(grid, row, text, columns))
            return {row, unwrapped < 0 || unwrapped >= n};
    }
    return {};
}

QString rowsAsTabSeparated(const GridModel& grid, const QList<int>& rows)
{
    QList<int> columns;
    for (int col = 0; col < grid.columnCount(); ++col)
        if (grid.columnWidth(col) > 0)
            columns.append(col);
    QString out;
    auto appendRow = [&](int row) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out += u'\t';
            const QString cell = grid.cell(columns[i], row);
            // The title row goes out as it stands, without the apostrophe guards. tabField then
            // quotes any field only where the tab format needs it.
            out += tabField(row == 0                           ? cell
                            : isSumColumn(grid, columns[i]) ? spreadsheetSum(cell)
                                                            : spreadsheetText(cell));
        }
        out += u'\n';
    };
    appendRow(0);
    // Rows are taken as given and in that order; a row outside the grid reads as empty cells.
    for (int row : rows)
        appendRow(row);
    return out;
}

QString csvField(const QString& text)
{
    const bool plain = !text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n')
                       && !text.contains(u'\r')
                       && (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()));
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList& fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u';';
        line += csvField(fields[i]);
    }
    return line + QStringLiteral("\r\n");
}

QString logEntriesAsCsv(const GridModel& log)
{
    QString out = csvLine({QStringLiteral("Номер документа"), QStringLiteral("Сумма"), QStringLiteral("Контрагент"),
                           QStringLiteral("Результат импорта"), QStringLiteral("Успешно")});
    for (int row = 1; row <= log.dataRowCount(); ++row)
        out += csvLine({spreadsheetText(log.cell(LogColumn::Number, row)), spreadsheetSum(log.cell(LogColumn::Sum, row)),
                        spreadsheetText(log.cell(LogColumn::Counterparty, row)),
                        spreadsheetText(log.cell(LogColumn::Outcome, row)),
                        log.mark(row) == kMarkLogSuccess ? QStringLiteral("да") : QStringLiteral("нет")});
    return out;
}
