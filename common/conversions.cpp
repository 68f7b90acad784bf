/*
 * Turns the contract document's text values into integers, YYYYMMDD dates, sums,
 * procurement-method numbers and look-up codes for the ZORV database. The conversions read numbers
 * through the strict parseDecimal or QLocale's C reader. Refusals go through notA or present,
 * which throw an AppError that quotes the text and the optional name of the value, so a caller
 * never gets a guessed result.
 */
#include "common/conversions.h"

#include "common/app_error.h"
#include "common/win1251.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Gives " (name)" to put after the quoted value, or nothing when no name was passed, so error
// texts read the same either way.
QString named(const QString& what)
{
    return what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what);
}

[[noreturn]] void notA(const QString& kind, const QString& text, const QString& what)
{
    throw AppError(QStringLiteral("Значение «%1»%2 не является %3").arg(text, named(what), kind));
}

// Unwraps an element value. An empty element has no text to quote, so it gets an error of its own.
const QString& present(const ElementValue& v, const QString& kind, const QString& what)
{
    if (!v)
        throw AppError(QStringLiteral("Пустое значение%1 не может быть прочитано как %2").arg(named(what), kind));
    return *v;
}

// Strict decimal: [+-]digits. Out of range or any other character is refused.
bool parseDecimal(const QString& text, qint64 lo, qint64 hi, qint64& out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // A bare sign, or empty text, has no digits and is refused.
    if (i == text.size())
        return false;
    // Accumulate negatively so that the lowest value fits too.
    qint64 acc = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c - u'0';
        // Refuses before multiplying when acc * 10 - digit would pass the lowest qint64. For
        // example, "-9223372036854775808" ends exactly at the lowest value and passes.
        if (acc < (std::numeric_limits<qint64>::min() + digit) / 10)
            return false;
        acc = acc * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so "9223372036854775808" is refused here
        // rather than overflowing on negation.
        if (acc == std::numeric_limits<qint64>::min())
            return false;
        acc = -acc;
    }
    if (acc < lo || acc > hi)
        return false;
    out = acc;
    return true;
}

// YYYYMMDD of a day that exists in the calendar.
bool isCalendarDay(qint64 yyyymmdd)
{
    // The bounds keep the year within 1..9999 before QDate checks month and day. 20260230, for
    // example, fails on the day.
    if (yyyymmdd < 10101 || yyyymmdd > 99991231)
        return false;
    return QDate::isValid(int(yyyymmdd / 10000), int(yyyymmdd / 100 % 100), int(yyyymmdd % 100));
}

// What a money column, NUMERIC(15,2), holds: 13 digits before the point.
constexpr double kSumLimit = 1e13;

}  // namespace

qint32 decimalInt32(const QString& text, const QString& what)
{
    qint64 v = 0;
    if (!parseDecimal(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v))
        notA(QStringLiteral("целым числом"), text, what);
    return qint32(v);
}

qint64 decimalInt64(const QString& text, const QString& what)
{
    qint64 v = 0;
    if (!parseDecimal(text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), v))
        notA(QStringLiteral("целым числом"), text, what);
    return v;
}

int get_zorv_date(const ElementValue& sDate, const QString& what)
{
    QString digits = present(sDate, QStringLiteral("дата"), what);
    // A month or a day written with one digit ("2026-3-5") names the same day as with two: the
    // parts are padded before the hyphens go, or the digits would read as another number.
    static const QRegularExpression parts(QStringLiteral("^([0-9]+)-([0-9]{1,2})-([0-9]{1,2})$"));
    if (const QRegularExpressionMatch m = parts.match(digits); m.hasMatch())
        digits = m.captured(1) + m.captured(2).rightJustified(2, u'0') + m.captured(3).rightJustified(2, u'0');
    else
        digits.remove(u'-');
    // The error below quotes the element's original text, not the rewritten digits.
    qint64 v = 0;
    if (!parseDecimal(digits, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), v)
        || !isCalendarDay(v))
        notA(QStringLiteral("датой"), *sDate, what);
    return int(v);
}

QString StrSummVal(const ElementValue& Value, const QString& what)
{
    QString text = present(Value, QStringLiteral("сумма"), what);
    text.replace(u',', kDecimalSeparator);
    text.replace(u'.', kDecimalSeparator);
    return text;
}

double summValue(const ElementValue& value, const QString& what)
{
    QString text = StrSummVal(value, what);
    // Read in the C locale: the separator becomes '.', which no longer occurs by itself.
    text.replace(kDecimalSeparator, u'.');
    bool ok = false;
    const double d = QLocale::c().toDouble(text, &ok);
    // Refuses infinities and NaN, 1e13 itself, and text with blanks around it such as " 12,5".
    // "12,5" passes as 12.5.
    if (!ok || !std::isfinite(d) || std::abs(d) >= kSumLimit || text.trimmed() != text)
        notA(QStringLiteral("суммой"), *value, what);
    return d;
}

int get_ib_loc_mod(const QString& Value)
{
    struct Method {
        const char* code;
        int result;
    };
    static constexpr std::array<Method, 8> kMethods = {{
        {"AE223", 3}, {"EA44", 3}, {"EP223", 7}, {"EP44", 7},
        {"OKU44", 11}, {"OK44", 1}, {"ZK223", 5}, {"ZK44", 5},
    }};
    // Each code is compared in full and untrimmed, so "ep44" gives 7 but " EP44" falls through to
    // 99.
    for (const Method& m : kMethods)
        if (Value.compare(QLatin1String(m.code), Qt::CaseInsensitive) == 0)
            return m.result;
    return 99;
}

std::optional<QString> textCode(const QString& code)
{
    return fitsWin1251(code) ? std::optional<QString>(code) : std::nullopt;
}

std::optional<qint32> intCode(const QString& code, const QString& what)
{
    // decimalInt32 runs only for codes that WIN1251 can hold, so a code it cannot hold gives
    // nullopt and never an error.
    return fitsWin1251(code) ? std::optional<qint32>(decimalInt32(code, what)) : std::nullopt;
}
