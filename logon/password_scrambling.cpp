/*
 * Converts a password to its stored form and back: the stored form wraps the shifted password in
 * six random characters, and unscrambling skips them by position alone.
 */
#include "logon/password_scrambling.h"

namespace {
// Picks one of `count` consecutive characters from `first`, so 'A' with 26 gives an upper-case
// letter, as long as `random` keeps to [0, count).
QChar drawFrom(char first, int count, const WrapRandom& random)
{
    return QChar(char16_t(first + random(count)));
}

constexpr int wrapLength = 3;  // characters on either side of the scrambled password
}  // namespace

QString ScramblePassword(const QString& pass, const WrapRandom& random)
{
    QString out;
    out.reserve(pass.size() + 2 * wrapLength);
    out += drawFrom('a', 26, random);
    out += drawFrom('A', 26, random);
    out += drawFrom('0', 10, random);
    for (qsizetype i = 0; i < pass.size(); ++i)
        out += QChar(char16_t(pass.at(i).unicode() + 2 * (i + 1)));  // wraps modulo 65536
    out += drawFrom('0', 10, random);
    out += drawFrom('A', 26, random);
    out += drawFrom('a', 26, random);
    return out;
}

QString UnscramblePassword(const QString& stored)
{
    // Example: nine stored characters leave a three-character password, while six or fewer give n
    // of zero or below.
    const qsizetype n = stored.size() - 2 * wrapLength;
    if (n <= 0)
        return QString();
    QString pass;
    pass.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        pass += QChar(char16_t(stored.at(wrapLength + i).unicode() - 2 * (i + 1)));
    return pass;
}
