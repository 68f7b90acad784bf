/*
 * Table-driven tests of Value's conversions to integer, double and string, and of the conversions
 * that must throw DbError instead of returning a number.
 */
#include "zorvdb/db_error.h"
#include "zorvdb/value.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using zorvdb::DbError;
using zorvdb::Value;

namespace {

TEST(Value, ConversionsBetweenKinds)
{
    struct Row {
        Value v;
        std::optional<qint64> i;  // none: not an integer
        double d;
        const char* s;
    };
    // Rounding shows in the integer column: 1234.56 gives 1235 and -0.5 gives 0. A text is trimmed
    // before it is read as a number, so " 0123 " gives 123, while toString keeps the text as
    // stored.
    const Row rows[] = {
        {Value(), 0, 0.0, ""},
        {Value(qint64(771234567890)), 771234567890, 771234567890.0, "771234567890"},
        {Value(-5), -5, -5.0, "-5"},
        // Identifiers in dialect-1 NUMERIC columns arrive as doubles: no exponent, no lost digit.
        {Value(771234567890.0), 771234567890, 771234567890.0, "771234567890"},
        {Value(9007199254740991.0), 9007199254740991, 9007199254740991.0, "9007199254740991"},
        {Value(1234.56), 1235, 1234.56, "1234.56"},
        {Value(-0.5), 0, -0.5, "-0.5"},
        {Value(QStringLiteral(" 0123 ")), 123, 123.0, " 0123 "},
        {Value(QStringLiteral("1234.5")), std::nullopt, 1234.5, "1234.5"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s);
        // Rows with no integer are covered by UnreadableNumbersAreErrors, where the text "1234.5"
        // throws from toInt64.
        if (r.i) {
            EXPECT_EQ(r.v.toInt64(), *r.i);
        }
        EXPECT_DOUBLE_EQ(r.v.toDouble(), r.d);
        EXPECT_EQ(r.v.toString(), QString::fromUtf8(r.s));
    }
    EXPECT_TRUE(Value::null().isNull());
    // An empty QString is a value, not null.
    EXPECT_FALSE(Value(QString()).isNull());
}

TEST(Value, UnreadableNumbersAreErrors)
{
    EXPECT_THROW(Value(QStringLiteral("12a")).toInt64(), DbError);
    EXPECT_THROW(Value(QStringLiteral("1234.5")).toInt64(), DbError);
    EXPECT_THROW(Value(QStringLiteral("1,5")).toDouble(), DbError);
    EXPECT_THROW(Value(1e300).toInt64(), DbError);
    EXPECT_THROW(Value(std::numeric_limits<double>::quiet_NaN()).toInt64(), DbError);
}

}  // namespace
