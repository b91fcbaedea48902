/*
 * Builds a PNG by hand in one string: the signature, then chunks that each carry their own length
 * and CRC-32. pngScanlines lays out the raw rows, the browser or storedZlib turns them into a zlib
 * stream, and palettePng puts that stream in unread, so the height given must be that of the rows
 * inside it.
 */
#include "platform/web/PalettePng.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace poplab::platform {

namespace {

const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // Eight steps of the reflected CRC-32 polynomial, lowest bit first: 128 shifts down to 1 in
      // seven steps, and the eighth makes its entry 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = crcTable()[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data but not the length. Empty
// data, as for IEND, still gives a length of 0, the type and a CRC.
void chunk(std::string& out, std::string_view type, std::string_view data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body.append(data);
  out += body;
  putBigEndian(out, crc32(body));
}

}  // namespace

std::string pngScanlines(const host::Framebuffer& fb) {
  std::string rows;
  rows.reserve(static_cast<std::size_t>(fb.height) * (host::Framebuffer::kWidth + 1));
  for (int y = 0; y < fb.height; ++y) {
    rows.push_back('\0');
    for (int x = 0; x < host::Framebuffer::kWidth; ++x) rows.push_back(static_cast<char>(fb.shown(x, y)));
  }
  return rows;
}

std::string palettePng(int height, std::string_view zlibStream) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  putBigEndian(header, host::Framebuffer::kWidth);
  putBigEndian(header, static_cast<std::uint32_t>(height));
  // The length 5 is needed: built from the bare literal, the string would end at its first zero
  // byte and the header would be short.
  header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  std::string palette;
  for (const std::uint32_t rgb : host::kEgaPalette)
    for (int shift = 16; shift >= 0; shift -= 8) palette.push_back(static_cast<char>((rgb >> shift) & 0xFF));
  chunk(out, "PLTE", palette);
  // Pixels per unit, inversely as the pixel's width and height on a 4:3 screen.
  std::string phys;
  // 350 rows: 640/48 to 350/35 is 13.33 to 10, which is 4:3. The other pair gives 4:3 for 200
  // rows: 640/12 to 200/5 is 53.33 to 40.
  const bool work = height == 350;
  putBigEndian(phys, work ? 48 : 12);
  putBigEndian(phys, work ? 35 : 5);
  phys.push_back('\0');  // the unit is unknown: only the shape counts
  chunk(out, "pHYs", phys);
  chunk(out, "IDAT", zlibStream);
  chunk(out, "IEND", {});
  return out;
}

std::string storedZlib(std::string_view data) {
  std::string out = "\x78\x01";
  constexpr std::size_t kBlock = 65535;
  std::size_t at = 0;
  // Each block has a last-block flag, its length in two bytes, low byte first, and the length's
  // complement. 70000 bytes make blocks of 65535 and 4465. The test comes at the end so that empty
  // data still gets its one last block.
  do {
    const std::size_t n = std::min(kBlock, data.size() - at);
    const bool last = at + n == data.size();
    out.push_back(last ? '\x01' : '\x00');
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out.append(data.substr(at, n));
    at += n;
  } while (at < data.size());
  // Adler-32 of the uncompressed data, which ends a zlib stream: for the single byte "a" (97),
  // both sums are 98 and the value is 0x00620062.
  std::uint32_t a = 1, b = 0;
  for (const char c : data) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(out, (b << 16) | a);
  return out;
}

}  // namespace poplab::platform
