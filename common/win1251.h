#pragma once

#include "common/app_error.h"

#include <QByteArray>
#include <QString>

// The code page of the ZORV connection and of some web answers. Qt knows windows-1251 only
// through ICU, which a Windows build of Qt may lack, so the program keeps its own table.

// A character the code page cannot hold; the text names it. The database layer reports it as
// its own error, with the parameter or statement it belongs to.
class Win1251Error : public AppError {
public:
    using AppError::AppError;
};

// Nothing is ever replaced by '?': a character without a WIN1251 byte is a Win1251Error.
QByteArray toWin1251(const QString& text);
// Whether every character of the text has a WIN1251 byte. A look-up value that fails this can
// equal no stored text, so its look-up finds nothing.
bool fitsWin1251(const QString& text);
QString fromWin1251(const char* data, qsizetype size);
