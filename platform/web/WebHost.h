// The browser page: the framebuffer drawn into a canvas, the DOM's keys mapped through the one
// keyboard table, waits that give the page back to the browser until a key or their time
// comes, and the hand-over as a fresh start of the next program in the same page.
#pragma once

#include <string>
#include <vector>

#include "platform/Framebuffer.h"
#include "platform/Handover.h"
#include "platform/Host.h"
#include "platform/web/PageCanvas.h"

namespace poplab::platform {

struct PageProgram {
  std::string name;   // "fleapop"
  std::string title;  // the page's title while it runs, UTF-8
};

class WebHost final : public Host {
 public:
  explicit WebHost(PageProgram program);

  void connect(const Framebuffer& framebuffer, KeySink& keys) override;
  void framebufferChanged() override;
  double readClock() override;
  bool wait(double seconds, bool endOnKeyDown) override;
  void idle() override;
  void deliverPending() override { pump(); }
  int probeFile(const std::string& path) override;
  [[noreturn]] void replaceWith(const std::string& path,
                                const std::vector<std::string>& waitingKeys) override;
  [[noreturn]] void exit(int status) override;
  std::vector<std::string> handedOverKeys() override { return handover_.keys; }

  // The page's canvas has a new size or was cleared.
  void pictureResized();

  // The framebuffer the page saves as a screenshot; null before the program has one.
  static const Framebuffer* shownFramebuffer();

 private:
  static double now();
  double timeOfDay();
  // Delivers the keys that came; true if any did.
  bool pump();
  void presentIfDirty();
  void present();

  PageProgram program_;
  Handover handover_;
  const Framebuffer* fb_ = nullptr;
  KeySink* keys_ = nullptr;
  bool keyWentDown_ = false;

  PageCanvas canvas_;
  bool dirty_ = true;
  double dirtySince_ = 0;

  // Time of day: read from the page once, then counted on the monotonic clock.
  bool clockStarted_ = false;
  double clockOrigin_ = 0, clockOriginAt_ = 0;
  // Waits that follow one another keep to the clock as a whole (see wait()).
  double chainEnd_ = -1, lastReturn_ = -1;
};

}  // namespace poplab::platform
