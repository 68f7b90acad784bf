#include "zorvdb/db_error.h"
#include "zorvdb/value.h"
#include "zorvdb/win1251.h"

#include <QStringDecoder>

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
        if (r.i) {
            EXPECT_EQ(r.v.toInt64(), *r.i);
        }
        EXPECT_DOUBLE_EQ(r.v.toDouble(), r.d);
        EXPECT_EQ(r.v.toString(), QString::fromUtf8(r.s));
    }
    EXPECT_TRUE(Value::null().isNull());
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

TEST(Win1251, EveryByteRoundTripsAndMatchesTheCodePage)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = zorvdb::fromWin1251(all.constData(), all.size());
    EXPECT_EQ(zorvdb::toWin1251(text), all);

    // Cross-check with an independent decoder (0x98 is unassigned and left out).
    QStringDecoder reference("windows-1251");
    ASSERT_TRUE(reference.isValid());
    QByteArray assigned = all;
    assigned.remove(0x98, 1);
    EXPECT_EQ(zorvdb::fromWin1251(assigned.constData(), assigned.size()), reference.decode(assigned));

    EXPECT_EQ(zorvdb::toWin1251(QStringLiteral("Ёё №«»")), QByteArray("\xA8\xB8\x20\xB9\xAB\xBB"));
}

TEST(Win1251, RefusalNamesTheCharacter)
{
    struct Row {
        QString text;
        const char* shown;
    };
    const Row rows[] = {
        {QStringLiteral("Снег ☃"), "«☃» (U+2603)"},
        {QStringLiteral("abc\u00E9"), "«é» (U+00E9)"},
        {QStringLiteral("x😀y"), "«😀» (U+1F600)"},  // a pair of surrogates is one character
    };
    for (const Row& r : rows) {
        try {
            zorvdb::toWin1251(r.text);
            ADD_FAILURE() << "no error for " << r.text.toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(r.shown))) << e.what();
            EXPECT_TRUE(e.text().contains(QStringLiteral("WIN1251"))) << e.what();
        }
    }
}

}  // namespace
