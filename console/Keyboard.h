// The keyboard queue: keys typed wait here, in order, until pollKey takes them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

namespace poplab::console {

class Keyboard final : public host::KeySink {
 public:
  static constexpr std::size_t kCapacity = 15;  // as the PC's buffer; a key into a full queue is lost

  explicit Keyboard(host::Host& host) : host_(host) {}

  // Takes the oldest waiting key: one code page 866 character, or code 0 and the scan code.
  // Empty when no key is waiting.
  std::string pollKey();

  // Called when pollKey finds no key and the program is about to rest: what it has drawn is
  // complete, so the console tells its text then.
  void beforeResting(std::function<void()> hook) { beforeResting_ = std::move(hook); }

  void keyDown(std::string_view keyText) override;
  void dropWaiting() { queue_.clear(); }
  std::vector<std::string> waitingKeys() const { return {queue_.begin(), queue_.end()}; }
  // Adds keys handed over by the previous program; anything that is no key text is ignored.
  void restore(const std::vector<std::string>& keys);

  // One character, or code 0 and a scan code.
  static bool isKeyText(std::string_view text);

 private:
  host::Host& host_;
  std::deque<std::string> queue_;
  std::function<void()> beforeResting_;
};

}  // namespace poplab::console
