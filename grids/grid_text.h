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

// A text from the ERP as a spreadsheet (Calc, Excel) must keep it when it reads a CSV file or
// pasted text: a text that would start a formula (a leading '=', '+', '-', '@', tab or CR) and a
// string of digits that would be read as a number and lose digits or leading zeros (contract
// numbers, INNs, accounts: ten digits and more, or a leading zero) get a leading apostrophe, so
// the cell holds them as text. Any other text is returned as it is.
QString spreadsheetText(const QString& text);
// A sum as the ERP writes it ("67432.48") with ',' as the decimal separator, so that a
// spreadsheet in a Russian locale reads a number; a text that is no plain decimal number is
// kept as spreadsheetText keeps it.
QString spreadsheetSum(const QString& text);

// The given rows as tab-separated lines under a title line, the columns that have a width in
// their order. Cells go out as spreadsheetText makes them, the sums of a column titled «Сумма»
// as spreadsheetSum; what the grid shows is not changed. A cell holding a tab, a line break or a
// leading quote is put in quotes with its quotes doubled, as spreadsheets read pasted text.
QString rowsAsTabSeparated(const GridModel& grid, const QList<int>& rows);

// One field of a ';'-separated file: quoted (quotes doubled) when it holds ';', a quote or a
// line break, or begins or ends with a blank.
QString csvField(const QString& text);
// Fields joined by ';' and ended by CR LF.
QString csvLine(const QStringList& fields);
// The byte-order mark that makes a spreadsheet read a CSV file as UTF-8.
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The entries of the import log as a CSV document (without the byte-order mark): a title line,
// then number, sum, counterparty, outcome and «да»/«нет» for success of each entry, the texts
// as spreadsheetText and the sums as spreadsheetSum make them.
QString logEntriesAsCsv(const GridModel& log);
