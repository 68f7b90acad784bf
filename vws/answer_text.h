#pragma once

#include <QByteArray>
#include <QString>

// The charset named by a Content-Type value ("text/xml; charset=windows-1251"), lower-cased and
// unquoted, or empty when it names none.
QByteArray charsetOf(const QByteArray& contentType);

// An answer's body as text: decoded with the charset of its Content-Type, or as UTF-8 when it
// names none. A charset this program does not know is an error (AppError).
QString answerBodyText(const QByteArray& body, const QByteArray& contentType);
