// Code page 866: the DOS Cyrillic character set that all program texts are held in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace poplab::cp866 {

// Unicode value shown for each byte. The control range shows the PC's graphic symbols.
extern const std::array<char32_t, 256> kToUnicode;

// The byte for a Unicode character, if code page 866 has it.
std::optional<unsigned char> fromUnicode(char32_t c);

// Converts UTF-8 source text to code page 866 bytes. Throws std::invalid_argument for text
// that is not valid UTF-8 or holds a character the code page lacks: program texts are fixed, so
// that is a programming error.
std::string fromUtf8(std::string_view utf8);

// Converts code page 866 bytes to UTF-8, for messages and test output.
std::string toUtf8(std::string_view bytes);

// Decodes one UTF-8 sequence at the front of `text`; returns nullopt when it is malformed.
// On success `length` receives the number of bytes it used.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& length);

}  // namespace poplab::cp866
