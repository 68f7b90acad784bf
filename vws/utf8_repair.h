#pragma once

#include <cstddef>
#include <string>

// The contract document's bytes are meant to be UTF-8; what is not valid UTF-8 must still read
// as something, the same for every reader. Each maximal ill-formed part (a stray continuation
// byte, a cut-off sequence, an overlong form, a surrogate, a code point past U+10FFFF) becomes
// U+FFFD, as QString::fromUtf8 and the Unicode standard do it.

// The length of the valid UTF-8 prefix of the text: `size` when all of it is valid.
std::size_t validUtf8Prefix(const char* text, std::size_t size);

// The text with every ill-formed part replaced by U+FFFD (EF BF BD).
std::string repairUtf8(const char* text, std::size_t size);
