// The console every program uses: the screen, the keyboard, and the clock, pause, random and
// hand-over operations, all on top of one host.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "console/Keyboard.h"
#include "console/Screen.h"
#include "host/Host.h"
#include "host/ProgramEnd.h"

namespace poplab::console {

// The PC timer: 1193180 Hz divided by 65536, about 18.2 ticks a second.
inline constexpr double kTickSeconds = 65536.0 / 1193180.0;
// One pass of the typing pause's counting loop: 3/80 of a clock reading, so that a typing pause
// of 2 x paceCount passes comes to about 25 ms on any machine.
inline constexpr double kPaceUnitSeconds = host::kClockReadSeconds * 3.0 / 80.0;

// Where a call stands in the source: taken by a default argument, so it is the caller's place.
struct CallSite {
  const char* file = "";
  unsigned line = 0;
  static constexpr CallSite here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

class Console {
 public:
  // `moduleName` names the program in failure reports ("START", "FLEAPOP1", ...).
  Console(host::Host& host, std::string moduleName);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen screen;
  Keyboard keyboard;

  // Seconds since midnight to the hundredth, moving in timer ticks: the time of day at start,
  // counted on by the monotonic clock.
  float clockSeconds();
  // Waits 18n + n/5 ticks, or until a key goes down; that key stays waiting.
  void sleepSeconds(std::int32_t n);
  void seedRandom(double v);
  // Uniform in [0, 1), never 1.
  float randomUnit();
  // Counts `passes` passes of an empty loop: the typing pause. Reads no keys.
  void countPaceUnits(std::int64_t passes);

  // Runs `routine` (a program's main routine) to its end, ended by the routine itself or from
  // outside by the host, and carries out how it ended: the exit status, or the hand-over to
  // the next program once everything the routine held has been destroyed. Returns the exit
  // status; after a hand-over the next program runs instead (where the process is replaced,
  // this does not return), or the system's refusal is reported and the status is 255.
  // (A template: the routine is called directly, so that no library frame stands between it
  // and this while a host sets the stack aside to wait.)
  template <typename Routine>
  int run(Routine&& routine) {
    try {
      return carryOut(routine());
    } catch (const host::ProgramEnd& ended) {  // from outside: the window closed, a signal
      return ended.status;
    }
  }

  // The end that runs the named program file in place of this one. On a file that cannot be
  // opened, writes the failure report first and ends with status 0.
  [[nodiscard]] host::ProgramEnd runProgram(std::string_view fileName, CallSite site = CallSite::here());
  [[nodiscard]] static host::ProgramEnd endProgram() { return {}; }

  // The file a program name stands for: "fleapop.exe" is "./fleapop", the program file of that
  // name beside the running program (Host::probeFile).
  static std::string programPath(std::string_view fileName);
  // "File not found" and its kin for the errno of a failed open.
  static std::string openFailureText(int error);
  // Two groups of four hex digits, fixed for each call site.
  static std::string codeLocation(const CallSite& site);

 private:
  int carryOut(const host::ProgramEnd& end);
  host::ProgramEnd reportFailure(const std::string& message, const std::string& location);
  int reportExecFailure(int error);
  // A short pause, keys typed ahead dropped, then one new key.
  void awaitAnswer();

  host::Host& host_;
  host::ClockOrigin clockOrigin_;
  std::string moduleName_;
  std::mt19937 random_;
};

}  // namespace poplab::console
