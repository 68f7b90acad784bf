/*
 * Checks VwsClient::OraMessage against a table of inputs. When the text holds "ORA-", everything
 * up to and including the first colon is dropped, and so is one blank after it if there is one.
 * Text without "ORA-", or with "ORA-" but no colon, comes back unchanged.
 */
#include "vws/vws_client.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    QString in;
    QString out;
};

TEST(OraMessage, CutsTheServerErrorToItsReadablePart)
{
    const Case cases[] = {
        {"number, colon, blank, text", QStringLiteral("ORA-20001: Договор не найден"), QStringLiteral("Договор не найден")},
        {"later lines stay", QStringLiteral("ORA-20001: Первая строка\nORA-06512: at line 5"),
         QStringLiteral("Первая строка\nORA-06512: at line 5")},
        {"a colon before ORA- is the one cut at", QStringLiteral("Ошибка: ORA-01017: invalid username"),
         QStringLiteral("ORA-01017: invalid username")},
        {"no ORA-: unchanged, colons included", QStringLiteral("Ошибка: сеанс: истёк"), QStringLiteral("Ошибка: сеанс: истёк")},
        {"first colon is the last character", QStringLiteral("ORA-20001:"), QString()},
        {"empty", QString(), QString()},
        // Sound handling where cutting blindly would eat the message's own first letter.
        {"ORA- without any colon: unchanged", QStringLiteral("ORA-03113 end-of-file"), QStringLiteral("ORA-03113 end-of-file")},
        {"no blank after the colon: nothing of the text dropped", QStringLiteral("ORA-00001:unique constraint"),
         QStringLiteral("unique constraint")},
    };
    // Each case streams its label into the failure message, so a failing row names itself.
    for (const Case& c : cases)
        EXPECT_EQ(VwsClient::OraMessage(c.in), c.out) << c.what;
}

}  // namespace
