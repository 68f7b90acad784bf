#pragma once

#include <QByteArray>

#include <cstddef>

// Standard base64 (A-Z, a-z, 0-9, '+', '/') as the service sends it: every character outside
// the alphabet (line breaks, blanks, anything else) is skipped. '=' ends the group in hand, and
// the bits of an unfinished group are dropped, so well-formed padding decodes as usual.

// At most this many bytes come out of `size` characters.
constexpr std::size_t base64DecodedBound(std::size_t size)
{
    return size / 4 * 3 + 3;
}

// Decodes into `out`, which must hold base64DecodedBound(size) bytes; returns the bytes written.
std::size_t decodeBase64Into(const char* text, std::size_t size, char* out);

QByteArray decodeBase64(const char* text, std::size_t size);
inline QByteArray decodeBase64(const QByteArray& text)
{
    return decodeBase64(text.constData(), std::size_t(text.size()));
}
