#pragma once

#include <QByteArray>
#include <QString>

namespace zorvdb {

// The connection speaks WIN1251. A character the code page cannot hold is a DbError that names
// it; nothing is ever replaced by '?'.
QByteArray toWin1251(const QString& text);
QString fromWin1251(const char* data, qsizetype size);

}  // namespace zorvdb
