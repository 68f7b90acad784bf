/*
 * Checks the text conversions used when reading a contract document: dates into a yyyymmdd
 * integer, sums written with either decimal separator and bounded in size, procurement method
 * codes into numbers, strict decimal integers, and codes checked against the database code page.
 * Each test feeds literal inputs and expects either a value or an AppError. The loops stream each
 * input into the failure message, so a failing case names itself. Several cases pin down what is
 * rejected as closely as what is accepted.
 */
#include "common/conversions.h"

#include "common/app_error.h"

#include <gtest/gtest.h>

TEST(Conversions, ZorvDateIsTheCalendarDayItNames)
{
    // The result is year × 10000 + month × 100 + day, so 2026-03-15 gives 20260315 and year 0001
    // gives 10101, with no leading zeros.
    EXPECT_EQ(get_zorv_date(QStringLiteral("2026-03-15")), 20260315);
    EXPECT_EQ(get_zorv_date(QStringLiteral("2024-02-29")), 20240229);
    EXPECT_EQ(get_zorv_date(QStringLiteral("0001-01-01")), 10101);
    EXPECT_EQ(get_zorv_date(QStringLiteral("9999-12-31")), 99991231);
    // Eight digits without dashes are taken as they stand.
    EXPECT_EQ(get_zorv_date(QStringLiteral("20260315")), 20260315);
    // Month and day of one digit name the same day.
    for (const char* shortForm : {"2026-3-5", "2026-03-5", "2026-3-05"})
        EXPECT_EQ(get_zorv_date(QString::fromLatin1(shortForm)), 20260305) << shortForm;
    // A one-digit day at the end works like one in the middle; in the rejection list below, the
    // empty case is passed as a default ElementValue rather than an empty text, and surrounding
    // spaces or a three-digit month are refused.
    EXPECT_EQ(get_zorv_date(QStringLiteral("2026-12-1")), 20261201);
    // Days that do not exist, whatever their form.
    for (const char* bad : {"2026-02-30", "2025-02-29", "9999-99-99", "2026-13-01", "2026-00-10", "2026-04-31",
                            "0000-01-01", "0000-00-00", "2026-2-30", "2026-13-1", "2026-3-0", "2026-03-1x",
                            "2026-003-05", "2026/03/15", "", " 2026-03-15", "2026-3-5 "})
        EXPECT_THROW(get_zorv_date(QString::fromLatin1(bad).isEmpty() ? ElementValue() : ElementValue(QString::fromLatin1(bad))),
                     AppError)
            << bad;
}

TEST(Conversions, SumsTakeEitherSeparator)
{
    // StrSummVal only turns points into commas and checks nothing, so "1,234.56" becomes
    // "1,234,56", while summValue throws on that same text.
    EXPECT_EQ(StrSummVal(QStringLiteral("1234.56")), QStringLiteral("1234,56"));
    EXPECT_EQ(StrSummVal(QStringLiteral("1,234.56")), QStringLiteral("1,234,56"));
    // summValue takes a point or a comma as the decimal separator, but not both, no spaces, no
    // letters and no inf or nan.
    EXPECT_DOUBLE_EQ(summValue(QStringLiteral("1234.56")), 1234.56);
    EXPECT_DOUBLE_EQ(summValue(QStringLiteral("1234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(summValue(QStringLiteral("-0,5")), -0.5);
    for (const char* bad : {"1,234.56", "12a", "inf", "nan", " 1"})
        EXPECT_THROW(summValue(QString::fromLatin1(bad)), AppError) << bad;
    // Only what NUMERIC(15,2) holds: |x| < 10^13.
    EXPECT_DOUBLE_EQ(summValue(QStringLiteral("9999999999999.99")), 9999999999999.99);
    // The bound is on magnitude: the largest value with two decimals passes with either sign,
    // while 10^13 throws whether written out or as 1e13.
    EXPECT_DOUBLE_EQ(summValue(QStringLiteral("-9999999999999,99")), -9999999999999.99);
    for (const char* bad : {"10000000000000", "-10000000000000.00", "1e13", "1e308", "-1e20", "1e999"})
        EXPECT_THROW(summValue(QString::fromLatin1(bad)), AppError) << bad;
    // A default ElementValue, carrying no text, throws rather than reading as zero.
    EXPECT_THROW(summValue(ElementValue()), AppError);
    // The second argument names the field; the error text must carry both the bad value and that
    // name, checked by substring so the wording around them may change.
    try {
        summValue(QStringLiteral("x1"), QStringLiteral("M3_SUM"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("x1")) && e.text().contains(QStringLiteral("M3_SUM")))
            << e.what();
    }
}

TEST(Conversions, ProcurementMethodTable)
{
    const struct {
        const char* code;
        // Letter case does not matter, but any other difference does: a trailing space or a bare
        // prefix gives 99, like an empty code, and OKU44 and OK44 map apart despite the shared
        // prefix.
        int result;
    } cases[] = {{"AE223", 3}, {"ea44", 3}, {"EP223", 7}, {"Ep44", 7}, {"OKU44", 11}, {"OK44", 1},
                 {"zk223", 5}, {"ZK44", 5}, {"", 99}, {"EA44 ", 99}, {"OK", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(get_ib_loc_mod(QString::fromLatin1(c.code)), c.result) << c.code;
}

TEST(Conversions, DecimalIntegersAreStrict)
{
    // Leading zeros read as decimal, so "0801" gives 801; the minimum is written as -2147483647 -
    // 1 because the literal 2147483648 does not fit an int before it is negated.
    EXPECT_EQ(decimalInt32(QStringLiteral("0801")), 801);
    EXPECT_EQ(decimalInt32(QStringLiteral("-2147483648")), -2147483647 - 1);
    EXPECT_EQ(decimalInt64(QStringLiteral("771234567890")), 771234567890);
    // Refused: empty text, one past the int32 maximum, a trailing space, a hex prefix, a decimal
    // point and a lone sign.
    for (const char* bad : {"", "2147483648", "12 ", "0x10", "1.0", "+"})
        EXPECT_THROW(decimalInt32(QString::fromLatin1(bad)), AppError) << bad;
}

// A code with a character the code page cannot hold is none at all, before it is read as a number.
TEST(Conversions, CodesAsTheDatabaseIsAskedForThem)
{
    // textCode returns the text unchanged when every character fits the code page, Cyrillic ё
    // included, and nullopt as soon as one does not.
    EXPECT_EQ(textCode(QStringLiteral("0110120590")), QStringLiteral("0110120590"));
    EXPECT_EQ(textCode(QStringLiteral("ёлка")), QStringLiteral("ёлка"));
    EXPECT_EQ(textCode(QStringLiteral("08東")), std::nullopt);
    EXPECT_EQ(intCode(QStringLiteral("801"), QStringLiteral("DIRRECIP")), 801);
    EXPECT_EQ(intCode(QStringLiteral("80東"), QStringLiteral("DIRRECIP")), std::nullopt);
    try {
        // Here ё fits the code page, so the value reaches number parsing and throws, with a
        // message quoting the value and the field.
        intCode(QStringLiteral("80ё"), QStringLiteral("DIRRECIP"));
        ADD_FAILURE() << "read as a number";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Значение «80ё» (DIRRECIP) не является целым числом"));
    }
}
