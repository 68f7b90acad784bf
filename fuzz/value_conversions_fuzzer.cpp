// libFuzzer target over the transfer's value conversions: integers, dates, sums, the
// procurement-method code and WIN1251 text both ways. The input is the element text as UTF-8
// (ill-formed UTF-8 becomes U+FFFD, as it does when an answer is decoded) and, for reading from
// the database, the same bytes as WIN1251.
#include "common/app_error.h"
#include "common/conversions.h"
#include "common/win1251.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The canonical decimal form of a text decimalInt64 accepted: no '+', no leading zeros, no "-0".
QString canonicalInteger(QString text)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text.remove(0, 1);
    }
    while (text.size() > 1 && text[0] == u'0')
        text.remove(0, 1);
    return negative && text != QLatin1String("0") ? QLatin1Char('-') + text : text;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const QString text = QString::fromUtf8(bytes, qsizetype(size));
    const ElementValue value = text.isEmpty() ? ElementValue() : ElementValue(text);

    try {
        const qint64 v = decimalInt64(text, QStringLiteral("N"));
        check(QString::number(v) == canonicalInteger(text));
        try {
            check(decimalInt32(text) == v);
        } catch (const AppError&) {
            check(v < INT32_MIN || v > INT32_MAX);
        }
    } catch (const AppError&) {
    }

    try {
        (void)get_zorv_date(value, QStringLiteral("DATE_TO"));
    } catch (const AppError&) {
    }

    try {
        const QString normalised = StrSummVal(value, QStringLiteral("SUMMA"));
        check(!normalised.contains(u'.'));
        check(std::isfinite(summValue(value, QStringLiteral("SUMMA"))));
    } catch (const AppError&) {
    }

    const int method = get_ib_loc_mod(text);
    check(method == 99 || (method >= 1 && method <= 11));

    // What the program writes comes back the same when read, and every byte read from the
    // database goes back unchanged.
    try {
        const QByteArray written = toWin1251(text);
        check(fromWin1251(written.constData(), written.size()) == text);
    } catch (const AppError& e) {
        check(QString::fromUtf8(e.what()).contains(QStringLiteral("WIN1251")));
    }
    const QString read = fromWin1251(bytes, qsizetype(size));
    check(toWin1251(read) == QByteArray(bytes, qsizetype(size)));
    return 0;
}
