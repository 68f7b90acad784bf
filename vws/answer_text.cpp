/*
 * Turns an HTTP answer's body into text using the charset named in its Content-Type. charsetOf
 * extracts that charset and answerBodyText decodes with it. answerBodyUtf8 hands the XML parser
 * UTF-8, passing a body through untouched only when it is already valid UTF-8 without a byte-order
 * mark.
 */
#include "vws/answer_text.h"

#include "common/app_error.h"
#include "vws/utf8_repair.h"
#include "common/win1251.h"

#include <QList>
#include <QStringDecoder>

QByteArray charsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> params = contentType.split(';');
    // The first piece is the media type, so parameters start at index 1; e.g. "text/xml;
    // Charset="UTF-8"" gives "utf-8".
    for (qsizetype i = 1; i < params.size(); ++i) {
        const QByteArray param = params[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        // A lone quote is kept: only a value of two or more characters wrapped in quotes loses
        // them.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower();
    }
    return QByteArray();
}

namespace {

// Qt knows windows-1251 only through ICU, which a Windows build of Qt may lack: the program's
// own table decodes it the same everywhere.
bool isWin1251(const QByteArray& charset)
{
    return charset == "windows-1251" || charset == "cp1251" || charset == "x-cp1251" || charset == "win1251";
}

}  // namespace

QString answerBodyText(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty())
        return QString::fromUtf8(body);
    if (isWin1251(charset))
        return fromWin1251(body.constData(), body.size());
    // Other names go to Qt's decoder, which is invalid for a charset it does not know.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        throw AppError(QStringLiteral("The answer is in an unknown charset \"%1\"")
                           .arg(QString::fromLatin1(charset)));
    return decoder.decode(body);
}

QByteArray answerBodyUtf8(QByteArray body, const QByteArray& contentType)
{
    const QByteArray charset = charsetOf(contentType);
    // Decoding drops a leading byte-order mark; such a body takes the long way.
    if ((charset.isEmpty() || charset == "utf-8") && !body.startsWith("\xEF\xBB\xBF")
        && validUtf8Prefix(body.constData(), std::size_t(body.size())) == std::size_t(body.size()))
        return body;
    return answerBodyText(body, contentType).toUtf8();
}
