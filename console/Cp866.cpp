/*
 * Converts text between code page 866 bytes, Unicode values and UTF-8, all through one table of
 * 256 entries. Going from byte to character is a plain index into it; going back is a search.
 * fromUtf8 decodes and checks one sequence at a time, then looks up its byte, while toUtf8 encodes
 * the table's entries directly.
 */
#include "console/Cp866.h"

#include <stdexcept>

namespace poplab::cp866 {

const std::array<char32_t, 256> kToUnicode = [] {
  std::array<char32_t, 256> t{};
  // The PC shows graphic symbols for the control bytes.
  const char32_t low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                            0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                            0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                            0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  for (int i = 0; i < 32; ++i) t[i] = low[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  // The code page splits the lower case: bytes 0x80-0xAF run on to п (0x043F), the box characters
  // take 0xB0-0xDF, and р (0x0440) resumes at 0xE0.
  for (int i = 0; i < 48; ++i) t[0x80 + i] = 0x0410 + i;  // А..Я, а..п
  for (int i = 0; i < 16; ++i) t[0xE0 + i] = 0x0440 + i;  // р..я
  const char32_t boxes[48] = {0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563,
                              0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
                              0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
                              0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
                              0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
  for (int i = 0; i < 48; ++i) t[0xB0 + i] = boxes[i];
  const char32_t high[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                             0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
  for (int i = 0; i < 16; ++i) t[0xF0 + i] = high[i];
  return t;
}();

// The search starts at 0x80, so the symbols of the control bytes are never found: 0x263A gives
// nullopt although byte 1 shows it, and a line feed has no byte either.
std::optional<unsigned char> fromUnicode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
  for (int i = 0x80; i < 256; ++i) {
    if (kToUnicode[i] == c) return static_cast<unsigned char>(i);
  }
  return std::nullopt;
}

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& length) {
  if (text.empty()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t n;
  char32_t c;
  if (b0 < 0x80) {
    n = 1;
    c = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    c = b0 & 0x07;
  } else {
    return std::nullopt;
  }
  // Checked before the loop, so that a sequence cut short is refused and not read past its end.
  if (text.size() < n) return std::nullopt;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each further byte adds six bits: D0 90 gives 0x10, then 0x10 << 6 | 0x10 = 0x410, the letter
    // А.
    c = (c << 6) | (b & 0x3F);
  }
  // The smallest value that needs n bytes, indexed by n. C0 80 decodes to 0, below 0x80, and is
  // refused as overlong; surrogates and values past 0x10FFFF are refused too.
  static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  length = n;
  return c;
}

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    std::size_t n = 0;
    const auto c = decodeUtf8(utf8, n);
    if (!c) throw std::invalid_argument("text is not valid UTF-8");
    const auto byte = fromUnicode(*c);
    if (!byte) throw std::invalid_argument("character missing from code page 866");
    out.push_back(static_cast<char>(*byte));
    utf8.remove_prefix(n);
  }
  return out;
}

std::string toUtf8(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const char32_t c = kToUnicode[static_cast<unsigned char>(ch)];
    // No table entry reaches 0x10000, so three bytes are enough. Byte 1 (0x263A) becomes E2 98 BA.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace poplab::cp866
