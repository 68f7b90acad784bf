#pragma once

#include <QString>

#include <functional>

// Draws a whole number in [0, bound) for the characters that wrap a stored password.
using WrapRandom = std::function<int(int bound)>;

// The stored form of a password: three random characters (lower-case letter, upper-case letter,
// digit), every character of the password moved up by twice its 1-based position (modulo 65536),
// then three more random characters (digit, upper-case letter, lower-case letter).
QString ScramblePassword(const QString& pass, const WrapRandom& random);

// Reverses ScramblePassword. The wrapping characters are ignored; a value of six characters or
// fewer is the empty password.
QString UnscramblePassword(const QString& stored);
