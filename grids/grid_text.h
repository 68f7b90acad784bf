#pragma once

#include "grids/grid_model.h"

#include <QList>
#include <QString>

// Grid rows as text for other programs (a spreadsheet, a CSV reader) and finding a row by its
// text. No widgets.

// The columns of the contracts grid that a find looks in: number, supplier, subject.
QList<int> contractsFindColumns();

struct FindResult {
    int row = -1;          // -1: no row holds the text
    bool wrapped = false;  // the search went past the last (or first) row and on from the other end
};

// The next data row, starting at `from` itself (typing) or after it (next / previous), whose
// text in one of `columns` contains `text` regardless of case; the search wraps around once.
// An empty text finds nothing.
enum class FindStep { FromHere, Next, Previous };
FindResult findRow(const GridModel& grid, const QString& text, int from, FindStep step, const QList<int>& columns);

// The given rows as tab-separated lines under a title line, the columns that have a width in
// their order. A cell holding a tab, a line break or a leading quote is put in quotes with its
// quotes doubled, as spreadsheets read pasted text.
QString rowsAsTabSeparated(const GridModel& grid, const QList<int>& rows);

// One field of a ';'-separated file: quoted (quotes doubled) when it holds ';', a quote or a
// line break, or begins or ends with a blank.
QString csvField(const QString& text);
// Fields joined by ';' and ended by CR LF.
QString csvLine(const QStringList& fields);
// The byte-order mark that makes a spreadsheet read a CSV file as UTF-8.
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The entries of the import log as a CSV document (without the byte-order mark): a title line,
// then number, sum, counterparty, outcome and «да»/«нет» for success of each entry.
QString logEntriesAsCsv(const GridModel& log);
