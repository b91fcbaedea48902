// PNG files of the framebuffer: what PrintScreen saves and what tests look at.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/Framebuffer.h"

namespace poplab::platform {

// Writes the picture at its native size with the exact palette colours, and the pixel shape of
// the 4:3 screen in the pHYs chunk. Returns false and fills `error` on failure.
bool writePng(const host::Framebuffer& framebuffer, const std::string& path, std::string* error = nullptr);
// The same into an open file, flushed; on failure `error` says why (errno is kept).
bool writePng(const host::Framebuffer& framebuffer, std::FILE* file, std::string* error = nullptr);

// Writes 8-bit RGBA pixels (0xAARRGGBB), for icons and pictures made from the framebuffer.
bool writePngRgba(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb,
                  std::string* error = nullptr);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;   // 0xRRGGBB, row by row
  std::uint32_t physX = 0, physY = 0;  // pixels per unit from pHYs, 0 if absent
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Reads any 8-bit PNG as RGB. Returns false and fills `error` on failure.
bool readPng(const std::string& path, RgbImage& image, std::string* error = nullptr);

// The shown colours of a framebuffer as an image, to compare with one read from a file.
RgbImage toRgb(const host::Framebuffer& framebuffer);

}  // namespace poplab::platform
