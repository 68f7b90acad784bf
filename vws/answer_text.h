#pragma once

#include <QByteArray>
#include <QString>

// The charset named by a Content-Type value ("text/xml; charset=windows-1251"), lower-cased and
// unquoted, or empty when it names none.
QByteArray charsetOf(const QByteArray& contentType);

// An answer's body as text: decoded with the charset of its Content-Type, or as UTF-8 when it
// names none. A charset this program does not know is an error (AppError).
QString answerBodyText(const QByteArray& body, const QByteArray& contentType);

// The same answer as UTF-8 bytes, the form the XML parser reads. A body that is valid UTF-8 and
// names no charset, or names UTF-8, comes back as it came, without a copy; any other becomes
// answerBodyText(...) in UTF-8, with the same errors.
QByteArray answerBodyUtf8(QByteArray body, const QByteArray& contentType);
