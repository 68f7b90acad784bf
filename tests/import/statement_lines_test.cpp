/*
 * Pins the exact lines of the AGREEMENTS and PAYMENTSCHEDULE insert statements: their counts and
 * chosen entries, including fixed values.
 */
#include "import/agreement_row.h"
#include "import/payment_schedule.h"

#include <gtest/gtest.h>

TEST(InsertStatements, LinesReadAsTheyAlwaysHave)
{
    const QStringList& a = agreementInsertLines();
    ASSERT_EQ(a.size(), 83);
    EXPECT_EQ(a.first(), QStringLiteral("insert into AGREEMENTS("));
    EXPECT_EQ(a[40], QStringLiteral("RNDATE"));
    EXPECT_EQ(a[41], QStringLiteral(") values ("));
    EXPECT_EQ(a[42 + 24], QStringLiteral("314,"));
    EXPECT_EQ(a[81], QStringLiteral(":regdate"));
    const QStringList& p = paymentScheduleInsertLines();
    ASSERT_EQ(p.size(), 141);
    EXPECT_EQ(p[67], QStringLiteral("PROGINDEX ,"));
    EXPECT_EQ(p[69], QStringLiteral("BUDGETREF"));
    // Here the values start at 71, so 71 + 24 is again the 25th value.
    EXPECT_EQ(p[71 + 24], QStringLiteral(":EVENT,"));
    EXPECT_EQ(p[71 + 27], QStringLiteral("null,"));
    EXPECT_EQ(p[71 + 66], QStringLiteral("304 ,"));
    EXPECT_EQ(p[139], QStringLiteral(":BUDGETREF"));
    EXPECT_EQ(p.last(), QStringLiteral(")"));
}

