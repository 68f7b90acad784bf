#pragma once

#include <QByteArray>
#include <QString>

namespace zorvdb {

// The connection speaks WIN1251. A character the code page cannot hold is a DbError that names
// it; nothing is ever replaced by '?'.
QByteArray toWin1251(const QString& text);
// Whether every character of the text has a WIN1251 byte. A look-up value that fails this can
// equal no stored text, so its look-up finds nothing.
bool fitsWin1251(const QString& text);
QString fromWin1251(const char* data, qsizetype size);

}  // namespace zorvdb
