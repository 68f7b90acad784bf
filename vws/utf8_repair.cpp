#include "vws/utf8_repair.h"

#include <cstdint>
#include <cstring>

namespace {

// Length of the well-formed sequence at p (1..4), or 0 when it is ill-formed; `bad` is then the
// length of its maximal ill-formed part (at least 1), which is replaced as one.
std::size_t sequenceAt(const unsigned char* p, std::size_t left, std::size_t& bad)
{
    const unsigned char c = p[0];
    bad = 1;
    if (c < 0x80)
        return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0)
            lo = 0xA0;  // overlong below
        else if (c == 0xED)
            hi = 0x9F;  // surrogates above
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;  // past U+10FFFF above
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < need; ++i) {
        const unsigned char lowest = i == 1 ? lo : 0x80;
        const unsigned char highest = i == 1 ? hi : 0xBF;
        if (i >= left || p[i] < lowest || p[i] > highest) {
            bad = i;
            return 0;
        }
    }
    return need;
}

}  // namespace

std::size_t validUtf8Prefix(const char* text, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        // ASCII runs are by far the most common: skip them eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Two-byte letters (Cyrillic) are the rest of the service's texts.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < size && (p[i + 1] & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        std::size_t bad;
        const std::size_t n = sequenceAt(p + i, size - i, bad);
        if (n == 0)
            return i;
        i += n;
    }
    return size;
}

std::string repairUtf8(const char* text, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::string out;
    out.reserve(size + size / 8);
    std::size_t i = 0;
    while (i < size) {
        std::size_t bad;
        const std::size_t n = sequenceAt(p + i, size - i, bad);
        if (n > 0) {
            out.append(text + i, n);
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            i += bad;
        }
    }
    return out;
}
