// Base64 as the service sends it and the repair of ill-formed UTF-8.
#include "vws/base64.h"
#include "vws/utf8_repair.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QPair>

namespace {

TEST(Base64, SkipsEveryCharacterOutsideTheAlphabet)
{
    const QList<QPair<QByteArray, QByteArray>> cases = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWE", "Ma"},  // padding left out
        {"TQ", "M"},
        {"T", ""},  // a lone sextet holds no byte
        {"T W\r\nF\tu", "Man"},
        {"!T*W-F.u~\xD0\x96", "Man"},  // stray characters, Cyrillic included
        {"TQ==TWE=", "MMa"},  // padding ends a group; the next one starts afresh
        {"0J/RgNC40LLQtdGC", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"+/+/", "\xFB\xFF\xBF"},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(decodeBase64(text), bytes) << text.toStdString();
}

TEST(Base64, RoundTripsEveryByteValue)
{
    QByteArray all;
    for (int round = 0; round < 3; ++round)  // every alignment of every byte
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
    for (qsizetype cut = all.size() - 3; cut <= all.size(); ++cut)
        EXPECT_EQ(decodeBase64(all.left(cut).toBase64(QByteArray::Base64Encoding)), all.left(cut)) << cut;
}

TEST(Utf8Repair, EachIllFormedPartBecomesOneReplacementCharacter)
{
    const QByteArray fffd = "\xEF\xBF\xBD";
    const QList<QPair<QByteArray, QByteArray>> cases = {
        {"plain ascii", "plain ascii"},
        {"\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80", "\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80"},  // Ж € emoji
        {"a\x80z", "a" + fffd + "z"},                 // stray continuation byte
        {"\xD0", fffd},                               // cut off at the end
        {"\xE2\x82z", fffd + "z"},                    // cut off inside: one replacement
        {"\xC0\xAF", fffd + fffd},                    // overlong '/'
        {"\xE0\x80\xAF", fffd + fffd + fffd},         // overlong, three bytes
        {"\xED\xA0\x80", fffd + fffd + fffd},         // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\xFF\xFE", fffd + fffd},
        {"12345678\xD0", "12345678" + fffd},          // after a long ASCII run
    };
    for (const auto& [in, out] : cases) {
        const std::string repaired = repairUtf8(in.constData(), std::size_t(in.size()));
        EXPECT_EQ(QByteArray::fromStdString(repaired), out) << in.toHex().toStdString();
        EXPECT_EQ(validUtf8Prefix(in.constData(), std::size_t(in.size())) == std::size_t(in.size()), in == out)
            << in.toHex().toStdString();
    }
}

}  // namespace
