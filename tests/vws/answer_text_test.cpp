#include "vws/answer_text.h"
#include "common/win1251.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// The bytes the parser gets are those of the decoded text, whichever way they are reached; a
// body in valid UTF-8 is handed on without a copy.
TEST(AnswerText, Utf8BytesAreThoseOfTheDecodedText)
{
    const QByteArray cyrillic = QStringLiteral("<R>Организация «Ж»</R>").toUtf8();
    const QByteArray bom = "\xEF\xBB\xBF" + cyrillic;
    const QByteArray broken = QByteArray("<R>\xD0</R>\xFF", 9);
    const QByteArray withNul = QByteArray("<R>a\0b</R>", 10);
    const QByteArray cp1251 = toWin1251(QString::fromUtf8(cyrillic));  // Qt without ICU has no such codec
    struct Case {
        const char* contentType;
        QByteArray body;
        bool shared;
    };
    for (const Case& c : {Case{"application/xml", cyrillic, true},
                          Case{"application/xml; charset=UTF-8", cyrillic, true},
                          Case{"application/xml", bom, false},
                          Case{"application/xml; charset=utf-8", bom, false},
                          Case{"application/xml", broken, false},
                          Case{"application/xml; charset=utf-8", broken, false},
                          Case{"application/xml", withNul, true},
                          Case{"text/xml; charset=windows-1251", cp1251, false}}) {
        SCOPED_TRACE(std::string(c.contentType) + " / " + c.body.toHex().toStdString());
        const QByteArray out = answerBodyUtf8(c.body, c.contentType);
        EXPECT_EQ(out, answerBodyText(c.body, c.contentType).toUtf8());
        EXPECT_EQ(out.constData() == c.body.constData(), c.shared);
    }
    EXPECT_ANY_THROW(answerBodyUtf8(cyrillic, "application/xml; charset=x-no-such-charset"));
}

}  // namespace
