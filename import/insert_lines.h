#pragma once

#include <QStringList>

#include <span>

// One column of an insert and what is written into it: ":NAME" binds a parameter, anything else
// is a constant that the statement carries itself.
struct InsertColumn {
    const char* name;
    const char* value;
};

// The lines of "insert into TABLE(" the columns ") values (" their values ")", one column or
// value a line, every line of a list but its last ending in ",". The lines of the column named
// `blankBeforeComma` (none when null) have a blank before their comma, as some statements have
// always been written.
QStringList insertLines(const char* table, std::span<const InsertColumn> columns,
                        const char* blankBeforeComma = nullptr);
