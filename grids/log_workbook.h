#pragma once

#include "grids/grid_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// A table written as an Excel workbook (.xlsx) whose cells carry their types, so that a
// spreadsheet neither runs nor reshapes what the ERP sent: texts stay texts as they are (a
// contract number of 22 digits, an INN, a text beginning with '='), sums are numbers. One sheet,
// its title row bold and frozen, a filter on the titles, columns as wide as their texts.
enum class SheetCellKind { Text, Sum };
struct SheetColumn {
    QString title;
    SheetCellKind kind = SheetCellKind::Text;
};

// Writes the workbook at `path`, replacing a file there only once the new one is whole. Returns
// what went wrong, empty when the file was written.
QString writeWorkbook(const QString& path, const QString& sheetName, const QList<SheetColumn>& columns,
                      const QList<QStringList>& rows);

// The entries of the import log as such a workbook: number, sum (a number), counterparty,
// outcome and «да»/«нет» for success of each entry.
QString writeLogWorkbook(const QString& path, const GridModel& log);
