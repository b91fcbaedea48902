/*
 * Keeps the requests in a list and finds them by number. A request goes through begin, then room
 * (filled by the caller) and finish, then file and release; with no compressor, room is left out.
 * A pointer from room holds only until the next room or finish for that request.
 */
#include "platform/web/ScreenshotRequests.h"

#include "platform/ScreenshotName.h"
#include "platform/web/PalettePng.h"

namespace poplab::platform {

namespace {
// Lets scanlines and file return a reference that outlives the call even when the number is
// unknown.
const std::string kNothing;
}

ScreenshotRequests::Request* ScreenshotRequests::find(int id) {
  for (Request& r : requests_)
    if (r.id == id) return &r;
  return nullptr;
}

const ScreenshotRequests::Request* ScreenshotRequests::find(int id) const {
  for (const Request& r : requests_)
    if (r.id == id) return &r;
  return nullptr;
}

int ScreenshotRequests::begin(const host::Framebuffer& framebuffer, std::string program, std::time_t when) {
  // Raised before use, so the first request is 1 and 0 stays free to mean that there was no
  // picture to take.
  if (++last_ <= 0) last_ = 1;
  Request& r = requests_.emplace_back();
  r.id = last_;
  r.height = framebuffer.height;
  r.program = std::move(program);
  r.when = when;
  r.scanlines = pngScanlines(framebuffer);
  return last_;
}

const std::string& ScreenshotRequests::scanlines(int id) const {
  const Request* r = find(id);
  return r ? r->scanlines : kNothing;
}

char* ScreenshotRequests::room(int id, std::size_t size) {
  Request* r = find(id);
  if (!r) return nullptr;
  r->room.assign(size, '\0');
  return r->room.data();
}

// Meant to be called once for a request: it empties the scanlines and the room, so a second call
// would build a file without the picture.
std::size_t ScreenshotRequests::finish(int id, bool compressed, std::size_t size) {
  Request* r = find(id);
  if (!r) return 0;
  // The room may be larger than the stream, so only its first `size` bytes count; without
  // compression both `size` and the room are ignored.
  const std::string zlib = compressed ? r->room.substr(0, size) : storedZlib(r->scanlines);
  r->file = palettePng(r->height, zlib);
  r->scanlines.clear();
  r->room.clear();
  return r->file.size();
}

const std::string& ScreenshotRequests::file(int id) const {
  const Request* r = find(id);
  return r ? r->file : kNothing;
}

// Uses the time kept by begin, so slow compression does not change the name.
std::string ScreenshotRequests::name(int id, int n) const {
  const Request* r = find(id);
  if (!r) return {};
  return screenshotName(r->program, os::localTimeAt(r->when), n);
}

void ScreenshotRequests::release(int id) {
  std::erase_if(requests_, [&](const Request& r) { return r.id == id; });
}

}  // namespace poplab::platform
