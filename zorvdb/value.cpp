/*
 * Converts the variant held by a Value into an integer, a double or a text. Null yields zero or an
 * empty string, and a value that cannot convert throws DbError through notA, whose message quotes
 * the offending text.
 */
#include "zorvdb/value.h"

#include "zorvdb/db_error.h"

#include <QLocale>

#include <cmath>

namespace zorvdb {

namespace {

// Every double in this range converts to qint64 exactly.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

// Never returns, so the cases that call it need no return value after the call.
[[noreturn]] void notA(const QString& what, const QString& text)
{
    throw DbError(QStringLiteral("Значение «%1» не является %2").arg(text, what));
}

}  // namespace

qint64 Value::toInt64() const
{
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Int:
        return std::get<qint64>(v_);
    case Kind::Double: {
        // The negated range test also rejects NaN, since NaN fails both comparisons; 1e19 exceeds
        // 2^63 and throws.
        const double r = std::nearbyint(std::get<double>(v_));
        if (!(r >= -kInt64Limit && r < kInt64Limit))
            notA(QStringLiteral("целым числом"), toString());
        return qint64(r);
    }
    case Kind::Text: {
        bool ok = false;
        // Trimming lets " 42 " read as 42; "4.2" fails.
        const qint64 v = std::get<QString>(v_).trimmed().toLongLong(&ok);
        if (!ok)
            notA(QStringLiteral("целым числом"), std::get<QString>(v_));
        return v;
    }
    }
    return 0;
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null:
        return 0.0;
    case Kind::Int:
        return double(std::get<qint64>(v_));
    case Kind::Double:
        return std::get<double>(v_);
    case Kind::Text: {
        bool ok = false;
        // The C locale fixes '.' as the decimal separator, so "1,5" throws whatever the system
        // locale is.
        const double v = QLocale::c().toDouble(std::get<QString>(v_).trimmed(), &ok);
        if (!ok)
            notA(QStringLiteral("числом"), std::get<QString>(v_));
        return v;
    }
    }
    return 0.0;
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Null:
        return QString();
    case Kind::Int:
        return QString::number(std::get<qint64>(v_));
    case Kind::Double: {
        const double d = std::get<double>(v_);
        // Whole numbers below 2^53 (INNs, identifiers) print as integers, digit for digit.
        if (std::fabs(d) < 9007199254740992.0 && d == std::trunc(d))
            return QString::number(qint64(d));
        // Shortest form prints 0.1 as "0.1", not its full binary expansion.
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    case Kind::Text:
        return std::get<QString>(v_);
    }
    return QString();
}

}  // namespace zorvdb
