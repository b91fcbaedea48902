// The page's screenshots in flight: each request keeps its own picture and time from the moment
// it was asked for until its file is handed out, however many come meanwhile and whatever the
// program shows then (the browser compresses each one in its own time).
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "host/Framebuffer.h"

namespace poplab::platform {

class ScreenshotRequests {
 public:
  // A request for the picture of `program` as it is at `when`; its number, never 0.
  int begin(const host::Framebuffer& framebuffer, std::string program, std::time_t when);
  // The picture's PNG scanlines, for the browser to compress; empty for an unknown request.
  const std::string& scanlines(int id) const;
  // Room for `size` compressed bytes; null for an unknown request.
  char* room(int id, std::size_t size);
  // The file, from the `size` compressed bytes in the room, or stored uncompressed when
  // `compressed` is false. Its length; 0 for an unknown request.
  std::size_t finish(int id, bool compressed, std::size_t size);
  const std::string& file(int id) const;
  // The file's name with number `n` (platform/ScreenshotName.h); empty for an unknown request.
  std::string name(int id, int n) const;
  // The request is over: its memory goes.
  void release(int id);
  std::size_t inFlight() const { return requests_.size(); }

 private:
  struct Request {
    int id = 0, height = 0;
    std::string program;
    std::time_t when = 0;
    std::string scanlines, room, file;
  };
  Request* find(int id);
  const Request* find(int id) const;
  std::vector<Request> requests_;  // a few at most
  int last_ = 0;
};

}  // namespace poplab::platform
