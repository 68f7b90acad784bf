/*
 * Builds the text of an INSERT statement as one line per column name and per value. For table T
 * with columns A bound as ":A" and B set to "0", the lines are "insert into T(", "A,", "B", ")
 * values (", ":A,", "0", ")".
 */
#include "import/insert_lines.h"

#include <QByteArray>

QStringList insertLines(const char* table, std::span<const InsertColumn> columns, const char* blankBeforeComma)
{
    const qsizetype n = qsizetype(columns.size());
    const auto line = [&](qsizetype i, const char* text) {
        const QString s = QString::fromLatin1(text);
        // Only the last column gets no comma, in both the name list and the value list.
        if (i + 1 == n)
            return s;
        const bool blank = blankBeforeComma && qstrcmp(columns[size_t(i)].name, blankBeforeComma) == 0;
        return s + (blank ? QStringLiteral(" ,") : QStringLiteral(","));
    };
    QStringList lines{QStringLiteral("insert into %1(").arg(QLatin1String(table))};
    // Exactly 2n+3 lines result: the two lists plus three fixed lines.
    lines.reserve(2 * n + 3);
    for (qsizetype i = 0; i < n; ++i)
        lines << line(i, columns[size_t(i)].name);
    lines << QStringLiteral(") values (");
    for (qsizetype i = 0; i < n; ++i)
        lines << line(i, columns[size_t(i)].value);
    lines << QStringLiteral(")");
    return lines;
}
