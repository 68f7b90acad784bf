/*
 * Checks the WIN1251 conversion both ways: all 256 byte values decode and encode back unchanged,
 * decoding agrees with Qt's windows-1251 decoder on the assigned bytes, and a character outside
 * the code page makes toWin1251 throw a Win1251Error naming the character, its code point and the
 * encoding.
 */
#include "common/win1251.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

TEST(Win1251, EveryByteRoundTripsAndMatchesTheCodePage)
{
    QByteArray all;
    // Byte i sits at index i, so 0x98 can be removed by its index below.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWin1251(all.constData(), all.size());
    EXPECT_EQ(toWin1251(text), all);

    // Cross-check with an independent decoder (0x98 is unassigned and left out).
    QStringDecoder reference("windows-1251");
    // ASSERT ends the test if the reference decoder could not be made, rather than comparing
    // against it.
    ASSERT_TRUE(reference.isValid());
    QByteArray assigned = all;
    assigned.remove(0x98, 1);
    EXPECT_EQ(fromWin1251(assigned.constData(), assigned.size()), reference.decode(assigned));

    EXPECT_EQ(toWin1251(QStringLiteral("Ёё №«»")), QByteArray("\xA8\xB8\x20\xB9\xAB\xBB"));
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
            toWin1251(r.text);
            ADD_FAILURE() << "no error for " << r.text.toStdString();
        } catch (const Win1251Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(r.shown))) << e.what();
            EXPECT_TRUE(e.text().contains(QStringLiteral("WIN1251"))) << e.what();
        }
    }
}

}  // namespace
