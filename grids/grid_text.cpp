#include "grids/grid_text.h"

#include "grids/grid_operations.h"
#include "grids/row_marks.h"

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
    if (!text.contains(u'\t') && !text.contains(u'\n') && !text.contains(u'\r') && !text.startsWith(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

QList<int> contractsFindColumns()
{
    return {0, 3, 4};
}

FindResult findRow(const GridModel& grid, const QString& text, int from, FindStep step, const QList<int>& columns)
{
    const int n = grid.dataRowCount();
    if (text.isEmpty() || n == 0)
        return {};
    const int direction = step == FindStep::Previous ? -1 : 1;
    const int start = std::clamp(from, 1, n) + (step == FindStep::FromHere ? 0 : direction);
    for (int k = 0; k < n; ++k) {
        const int unwrapped = start - 1 + direction * k;  // 0-based, may run past either end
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
            out += tabField(grid.cell(columns[i], row));
        }
        out += u'\n';
    };
    appendRow(0);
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
        out += csvLine({log.cell(0, row), log.cell(1, row), log.cell(2, row), log.cell(3, row),
                        log.mark(row) == kMarkLogSuccess ? QStringLiteral("да") : QStringLiteral("нет")});
    return out;
}
