// The browser page: the framebuffer drawn into a canvas, the DOM's keys mapped through the one
// keyboard table, waits that give the page back to the browser until a key or their time
// comes, and the hand-over as a fresh start of the next program in the same page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Framebuffer.h"
#include "host/HostLoop.h"
#include "platform/Handover.h"
#include "platform/web/PageCanvas.h"

namespace poplab::platform {

struct PageProgram {
  std::string name;   // "fleapop"
  std::string title;  // the page's title while it runs, UTF-8
};

class WebHost final : public host::HostLoop {
 public:
  // `holds(file)`: whether the page holds the program of that file ("fleapop").
  WebHost(PageProgram program, bool (*holds)(std::string_view file));

  void connect(const host::Framebuffer& framebuffer, host::KeySink& keys) override;
  int probeFile(const std::string& path) override;
  // The next program starts afresh in the same page once this one has returned; always 0.
  int replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) override;
  // The program has returned with `status`: unless it handed over, the page says the work is over.
  void finish(int status);
  std::vector<std::string> handedOverKeys() override { return handover_.keys; }
  // Passed to the page's live region, for a screen reader.
  void screenTextChanged(const host::ScreenText& text) override;

  // The page's canvas has a new size or was cleared: drawn anew at once, also while the program
  // sleeps.
  void pictureResized();

  // The host of the program running now, once it shows something; null before and after.
  static WebHost* running();
  // What the page saves as a screenshot, and the program it is of.
  const host::Framebuffer* shownFramebuffer() const;
  const std::string& programName() const { return program_.name; }

 protected:
  // HostLoop
  double now() override;
  double timeOfDay() override;
  // Gives the page back to the browser until a key or the deadline comes.
  void sleepUntil(double deadline) override;
  // Delivers the keys that came; true if any did.
  bool pollEvents() override;
  void present(const host::Framebuffer& fb) override;

 private:
  PageProgram program_;
  bool (*holds_)(std::string_view file);
  Handover handover_;
  bool handedOver_ = false;

  PageCanvas canvas_;
};

}  // namespace poplab::platform
