// The operating system's part of the hosts, on this system: which display the session names, and
// sleeps that a wake-up from another thread ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/os/DisplaySession.h"
#include "platform/os/Wake.h"

namespace os = poplab::os;

namespace {

// Sets (or, for null, unsets) a variable for one test, as it was afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DisplaySession, NamedAsTheSessionsVariablesSay) {
  struct Case {
    const char* display;
    const char* wayland;
    bool named;
    const char* xOnly;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, ""},    {"", "", false, ""},  // empty is not set
      {":0", nullptr, true, ":0"},      {":0", "", true, ":0"},
      {nullptr, "wayland-0", true, ""}, {":0", "wayland-0", true, ""},  // X beside Wayland: not alone
  };
  for (const auto& c : cases) {
    ScopedVariable display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland);
    const os::DisplaySession s = os::displaySession();
    const std::string label = std::string(c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-");
    EXPECT_EQ(s.named, c.named) << label;
    EXPECT_EQ(s.xOnly, c.xOnly) << label;
  }
}

double secondsOf(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(Wakeup, ARingEndsASleepUntilCleared) {
  os::Wakeup wakeup;
  ASSERT_NE(wakeup.waitable(), os::kNoWaitable);
  // Nothing to wait on but the wake-up, and nothing among them: the sleep takes its time.
  const os::Waitable sources[] = {os::kNoWaitable, wakeup.waitable()};
  EXPECT_GE(secondsOf([&] { os::sleepUntilReady(sources, 0.05); }), 0.05);

  // Rung from another thread while asleep (the limit only keeps a broken wake-up from hanging).
  std::thread ringer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wakeup.ring();
  });
  EXPECT_LT(secondsOf([&] { os::sleepUntilReady(sources, 30); }), 15);
  ringer.join();
  // Still rung, however often, until cleared.
  wakeup.ring();
  EXPECT_LT(secondsOf([&] { os::sleepUntilReady(sources, 30); }), 15);
  wakeup.clear();
  EXPECT_GE(secondsOf([&] { os::sleepUntilReady(sources, 0.05); }), 0.05);
}

}  // namespace
