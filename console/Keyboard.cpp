/*
 * Holds typed keys in a bounded queue; a poll that finds it empty runs the resting hook and lets
 * the host idle before it looks once more.
 */
#include "console/Keyboard.h"

namespace poplab::console {

std::string Keyboard::pollKey() {
  if (queue_.empty()) {
    if (beforeResting_) beforeResting_();
    host_.idle();
  }
  // Looked at again, since keys may come in through keyDown while the host idles.
  if (queue_.empty()) return {};
  std::string key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

void Keyboard::keyDown(std::string_view keyText) {
  if (keyText.empty() || queue_.size() >= kCapacity) return;
  if (isKeyText(keyText)) queue_.emplace_back(keyText);
}

void Keyboard::restore(const std::vector<std::string>& keys) {
  for (const auto& key : keys) keyDown(key);
}

bool Keyboard::isKeyText(std::string_view text) {
  if (text.size() == 1) return text[0] != '\0';
  return text.size() == 2 && text[0] == '\0' && text[1] != '\0';
}

}  // namespace poplab::console
