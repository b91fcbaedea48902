// A host without a window (the tests, the icon, the README's pictures): the hosts' own loop
// (HostLoop) in virtual time that moves only when the program waits, key events scripted at
// virtual times, and a record of how the program ended.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "host/HostLoop.h"
#include "host/ProgramEnd.h"

namespace poplab::platform {

// How a program run on the headless host came to an end.
struct Outcome {
  enum class Kind {
    Exited,     // the program ended with `status`
    Replaced,   // it handed over to the program at `path`, with `keys` still waiting
    Idle,       // it waited for a key after the last scripted one
    TimeLimit,  // virtual time passed the limit
  };
  Kind kind = Kind::Exited;
  int status = 0;
  std::string path;
  std::vector<std::string> keys;
  double at = 0;  // virtual seconds since the start
};

class HeadlessHost final : public host::HostLoop {
 public:
  // `timeOfDay`: local seconds since midnight at virtual time 0.
  explicit HeadlessHost(double timeOfDay = 10 * 3600.0);

  // Scripting. Times are virtual seconds since the start; events at equal times keep order.
  void keyAt(double t, std::string keyText);  // code page 866 bytes, or "\0" and a scan code
  void modifierAt(double t);                  // Shift, Ctrl or Alt going down alone
  void handOverKeys(std::vector<std::string> keys) { handedOver_ = std::move(keys); }
  void setFileError(const std::string& path, int error) { fileErrors_[path] = error; }
  // The system refuses to run the file at `path` with `error`, after the check has passed.
  void setExecError(const std::string& path, int error) { execErrors_[path] = error; }
  void setTimeLimit(double seconds) { timeLimit_ = seconds; }
  // Every sleep that ends at its deadline wakes this much later (a busy machine's timers).
  void setWakeLateness(double seconds) { lateness_ = seconds; }
  // The process stands still from `t` for `seconds` (stopped, suspended, a frozen page): a sleep
  // under way then ends no earlier than the end of the stall; keys typed meanwhile wait for it.
  void stallAt(double t, double seconds) { stalls_.push_back({t, seconds}); }
  // The wall clock is set `seconds` on (or back) at `t`, as NTP or a change of daylight saving
  // time does; with `standing`, it stands still from the start.
  void stepWallClockAt(double t, double seconds) { wallSteps_.push_back({t, seconds}); }
  void standWallClock() { wallStands_ = true; }
  // Called each time the program starts to wait, idle or read the clock.
  void onWait(std::function<void(double now)> observer) { observer_ = std::move(observer); }

  // Runs a program's routine on `con` until it ends or hands over (as Console::run carries
  // that out), waits with nothing to come, or passes the time limit.
  Outcome run(console::Console& con, const std::function<host::ProgramEnd()>& routine);
  // The same for a whole program as a host's main runs it (lab::run), returning its exit status.
  Outcome runProgram(const std::function<int()>& program);
  // Runs code that does not end by itself until it waits with nothing to come or passes the
  // time limit.
  Outcome run(const std::function<void()>& code);

  double now() override { return now_; }
  const host::Framebuffer& framebuffer() const { return *framebuffer_; }
  std::size_t pendingEvents() const { return events_.size() - next_; }
  std::size_t framebufferChanges() const { return changes_; }
  // Every text the console told, in order, and the virtual time it was told at.
  struct ToldText {
    double at;
    host::ScreenText text;
  };
  const std::vector<ToldText>& toldTexts() const { return told_; }
  // Called as each text is told, the framebuffer as it stands then.
  void onText(std::function<void(const host::ScreenText&)> observer) { textObserver_ = std::move(observer); }

  // Host
  void connect(const host::Framebuffer& framebuffer, host::KeySink& keys) override;
  void framebufferChanged() override;
  void screenTextChanged(const host::ScreenText& text) override {
    told_.push_back({now_, text});
    if (textObserver_) textObserver_(text);
  }
  double readClock() override;
  bool wait(double seconds, bool endOnKeyDown) override;
  void idle() override;
  int probeFile(const std::string& path) override;
  // As a replaced process: the outcome Replaced, or the refusal set by setExecError().
  int replaceWith(const std::string& path, const std::vector<std::string>& waitingKeys) override;
  std::vector<std::string> handedOverKeys() override { return handedOver_; }

 protected:
  // HostLoop
  double timeOfDay() override;
  void sleepUntil(double deadline) override;
  bool pollEvents() override { return deliverDue(); }
  void present(const host::Framebuffer&) override {}

 private:
  struct Event {
    double at;
    std::string keyText;  // empty: a modifier alone
  };
  struct Stop {
    Outcome outcome;
  };

  void schedule(Event event);
  // Delivers every event due by now; true if any went down.
  bool deliverDue();
  void advanceTo(double t);
  void observe();

  double timeOfDay_;
  double now_ = 0;
  double timeLimit_ = 24 * 3600.0;
  double lateness_ = 0;
  struct Stall {
    double at, seconds;
  };
  std::vector<Stall> stalls_;
  std::vector<Stall> wallSteps_;
  bool wallStands_ = false;
  std::vector<Event> events_;
  std::size_t next_ = 0;
  std::vector<std::string> handedOver_;
  std::map<std::string, int> fileErrors_, execErrors_;
  std::function<void(double)> observer_;
  const host::Framebuffer* framebuffer_ = nullptr;
  std::size_t changes_ = 0;
  std::vector<ToldText> told_;
  std::function<void(const host::ScreenText&)> textObserver_;
};

}  // namespace poplab::platform
