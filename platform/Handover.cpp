/*
 * Packs the keys, window placement and speak flag into one line of text for the next program, and
 * unpacks it there. The text is a version tag followed by parts set apart by semicolons;
 * encodeHandover leaves out an unset window or speak flag. decodeHandover judges the parts one by
 * one, so a bad window leaves the keys standing, while a wrong tag or too long a text gives an
 * empty Handover.
 */
#include "platform/Handover.h"

#include <charconv>

#include "platform/os/Environment.h"

namespace poplab::platform {

namespace {

constexpr std::size_t kMaxKeys = 15;
// Fifteen two-byte keys take 60 hex digits and 14 commas, so what encodeHandover writes for such
// keys stays far below this.
constexpr std::size_t kMaxLength = 512;

// Empty pieces are kept: "a,,b" gives three parts and an empty text gives one, so the field count
// in decodeHandover is exact.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The whole text must be the number: "12x", " 12", "+12" and a value too big for int all give
// nothing.
std::optional<int> number(std::string_view text, int min, int max) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty() || value < min || value > max) return std::nullopt;
  return value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One key: one character, or 00 and a scan code.
std::optional<std::string> key(std::string_view hex) {
  if (hex.size() != 2 && hex.size() != 4) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(hi * 16 + lo));
  }
  // "0d" is one character and "0048" a scan code; "00", "0000" and "4141" are refused.
  const bool valid = bytes.size() == 1 ? bytes[0] != '\0' : (bytes[0] == '\0' && bytes[1] != '\0');
  if (!valid) return std::nullopt;
  return bytes;
}

}  // namespace

std::string encodeHandover(const Handover& h) {
  std::string out = "v1;keys=";
  // Keys past the limit are left out here, because the decoder drops the whole list when it finds
  // a sixteenth.
  for (std::size_t i = 0; i < h.keys.size() && i < kMaxKeys; ++i) {
    if (i) out += ',';
    for (const char c : h.keys[i]) {
      // Unsigned, so that a byte from 0x80 up shifts to a digit of 0 to 15 and not to a negative
      // number.
      const auto byte = static_cast<unsigned char>(c);
      char hex[2];
      std::to_chars(hex, hex + 1, byte >> 4, 16);
      std::to_chars(hex + 1, hex + 2, byte & 15, 16);
      out.append(hex, 2);
    }
  }
  if (h.window) {
    const auto& w = *h.window;
    out += ";window=" + std::to_string(w.x) + "," + std::to_string(w.y) + "," + std::to_string(w.width) +
           "," + std::to_string(w.height) + "," + (w.fullscreen ? "1" : "0");
  }
  if (h.speak) out += ";speak=1";
  return out;
}

Handover decodeHandover(std::string_view text) {
  Handover h;
  if (text.size() > kMaxLength) return h;
  const auto parts = split(text, ';');
  if (parts.empty() || parts[0] != "v1") return h;
  for (std::size_t p = 1; p < parts.size(); ++p) {
    const std::string_view part = parts[p];
    if (part.substr(0, 5) == "keys=") {
      const std::string_view list = part.substr(5);
      if (list.empty()) continue;
      std::vector<std::string> keys;
      for (const auto item : split(list, ',')) {
        const auto k = key(item);
        // Half a list would be misleading input, so one bad key empties it.
        if (!k || keys.size() >= kMaxKeys) {
          keys.clear();
          break;
        }
        keys.push_back(*k);
      }
      h.keys = std::move(keys);
    } else if (part.substr(0, 7) == "window=") {
      const auto fields = split(part.substr(7), ',');
      if (fields.size() != 5) continue;
      const auto x = number(fields[0], -32768, 32767), y = number(fields[1], -32768, 32767);
      const auto w = number(fields[2], 64, 16384), hgt = number(fields[3], 48, 16384);
      const auto f = number(fields[4], 0, 1);
      if (x && y && w && hgt && f) h.window = WindowPlacement{*x, *y, *w, *hgt, *f == 1};
    } else if (part == "speak=1") {
      h.speak = true;
    }
  }
  return h;
}

Handover takeHandoverFromEnvironment() {
  const auto value = os::takeVariable(kHandoverVariable);
  return value ? decodeHandover(*value) : Handover{};
}

}  // namespace poplab::platform
