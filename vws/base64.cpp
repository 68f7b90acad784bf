#include "vws/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint8_t kSkip = 0xFF;
constexpr std::uint8_t kPad = 0xFE;

constexpr std::array<std::uint8_t, 256> makeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (auto& v : table)
        v = kSkip;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    table['='] = kPad;
    return table;
}

constexpr std::array<std::uint8_t, 256> kTable = makeTable();

}  // namespace

std::size_t decodeBase64Into(const char* text, std::size_t size, char* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    char* const start = out;
    std::uint32_t bits = 0;
    int count = 0;  // sextets gathered in the group in hand
    for (std::size_t i = 0; i < size; ++i) {
        // Whole groups of four alphabet characters, the bulk of any text, go at once.
        while (count == 0 && i + 4 <= size) {
            const std::uint8_t a = kTable[in[i]], b = kTable[in[i + 1]], c = kTable[in[i + 2]], d = kTable[in[i + 3]];
            if ((a | b | c | d) >= 64)
                break;
            const std::uint32_t group = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
            *out++ = char(group >> 16);
            *out++ = char(group >> 8);
            *out++ = char(group);
            i += 4;
        }
        if (i >= size)
            break;
        const std::uint8_t v = kTable[in[i]];
        if (v < 64) {
            bits = (bits << 6) | v;
            if (++count == 4) {
                *out++ = char(bits >> 16);
                *out++ = char(bits >> 8);
                *out++ = char(bits);
                bits = 0;
                count = 0;
            }
        } else if (v == kPad && count > 0) {
            // Two sextets hold one byte, three hold two; a lone sextet holds none.
            if (count >= 2)
                *out++ = char(bits >> (count == 2 ? 4 : 10));
            if (count == 3)
                *out++ = char(bits >> 2);
            bits = 0;
            count = 0;
        }
    }
    // A final group without padding: the same bytes the padding would have given.
    if (count >= 2)
        *out++ = char(bits >> (count == 2 ? 4 : 10));
    if (count == 3)
        *out++ = char(bits >> 2);
    return std::size_t(out - start);
}

QByteArray decodeBase64(const char* text, std::size_t size)
{
    QByteArray out(qsizetype(base64DecodedBound(size)), Qt::Uninitialized);
    out.resize(qsizetype(decodeBase64Into(text, size, out.data())));
    return out;
}
