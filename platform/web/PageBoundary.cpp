/*
 * Packs a text and its byte count into one malloc block, so that a single pointer carries both.
 */
#include "platform/web/PageBoundary.h"

#include <cstdlib>
#include <cstring>

namespace poplab::platform::boundary {

char* pageText(std::string_view text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  auto* block = static_cast<char*>(std::malloc(sizeof size + text.size()));
  if (!block) return nullptr;
  const unsigned char bytes[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                  static_cast<unsigned char>(size >> 16),
                                  static_cast<unsigned char>(size >> 24)};
  std::memcpy(block, bytes, sizeof bytes);
  // An empty view's data may be null, which memcpy must not get even for zero bytes; the block is
  // then the count alone.
  if (!text.empty()) std::memcpy(block + sizeof size, text.data(), text.size());
  return block;
}

}  // namespace poplab::platform::boundary
