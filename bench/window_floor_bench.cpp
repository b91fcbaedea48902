// The window figures beside their floors, measured in one interleaved run under Xvfb (no window
// manager): each round starts ours and the floor one after the other, so that a busy machine
// weighs on both alike. A frame counts as shown at the first X DAMAGE on the screen after its
// window is mapped.
//   start to first frame     fleapop                    | a minimal SDL2 window (sdl_floor window)
//   hand-over to the title   key "2" in start to        | fleapop started afresh
//                            fleapop's first frame
//   CPU while the memo types fleapop after the title,   | one cell drawn 40 times a second
//                            1920x1080 and 3840x2160    |   (sdl_floor cells)
//   bench/window_bench.sh [rounds]
//   window_floor_bench rounds start   the start and hand-over rounds alone
// Started as root, it runs as the user nobody: libX11 keeps the keyboard's compose table compiled
// (as the programs ask it to) for users only, never for root. A third start each round gives the
// floor the same compiled table.
// POPLAB_WINDOW_BESIDE=folder also starts and hands over with that folder's start and fleapop
// (another build) in the same rounds, each figure set against the same floor.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <grp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/window/Desktop.h"
#include "tests/window/XClient.h"

using namespace poplab::wintest;

namespace {

// Maps of top-level windows and damage anywhere on the screen, as they come.
class ScreenWatch {
 public:
  explicit ScreenWatch(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    int error = 0;
    if (!d_ || !XDamageQueryExtension(d_, &damageEvent_, &error)) return;
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
    XDamageCreate(d_, DefaultRootWindow(d_), XDamageReportRawRectangles);
    XSync(d_, False);
    ok_ = true;
  }
  ~ScreenWatch() {
    if (d_) XCloseDisplay(d_);
  }
  bool ok() const { return ok_; }

  // Forgets what came so far.
  void drain() {
    XSync(d_, False);
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
    }
  }

  struct Frame {
    Window window = 0;
    double at = -1;  // monotonic seconds
  };
  // The first damage after a window is mapped, within the time; when `gone` is a window, once it
  // is destroyed (the server may give the next window the same id).
  Frame firstFrameOfNewWindow(Window gone, double timeout = 10) {
    Frame f;
    bool waiting = gone != 0;
    const double end = monotonicSeconds() + timeout;
    while (monotonicSeconds() < end) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        const double now = monotonicSeconds();
        if (e.type == DestroyNotify && e.xdestroywindow.window == gone) waiting = false;
        if (e.type == MapNotify && !waiting && !e.xmap.override_redirect) f.window = e.xmap.window;
        if (e.type == damageEvent_ + XDamageNotify && f.window != 0) {
          f.at = now;
          return f;
        }
      }
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, 10);
    }
    return {};
  }

 private:
  Display* d_;
  int damageEvent_ = 0;
  bool ok_ = false;
};

// CPU time of all the process's threads, from the scheduler's own count (nanoseconds).
double cpuSeconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(tasks.c_str());
  if (!d) return -1;
  double total = 0;
  while (const dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  closedir(d);
  return total;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series {
  std::vector<double> ours, floor;
  int oursBetter = 0;  // rounds in which ours was not above its floor
  void add(double o, double f) {
    if (o < 0 || f < 0) return;
    ours.push_back(o);
    floor.push_back(f);
    if (o <= f) ++oursBetter;
  }
};

// From the start of `file` to its first frame.
double startToFirstFrame(const Xvfb& x, const LabFolder& lab, ScreenWatch& watch, const std::string& file,
                         const std::vector<std::string>& wrapper = {},
                         const std::vector<std::string>& env = {}) {
  watch.drain();
  const double t0 = monotonicSeconds();
  Program p(x, lab, file, wrapper, env);
  const auto f = watch.firstFrameOfNewWindow(0);
  return f.at < 0 ? -1 : f.at - t0;
}

// From the key that chooses fleapop in the launcher to fleapop's first frame.
double handOver(const Xvfb& x, const LabFolder& lab, ScreenWatch& watch, XClient& keys,
                const std::vector<std::string>& wrapper = {}) {
  watch.drain();
  Program p(x, lab, "start", wrapper);
  const auto launcher = watch.firstFrameOfNewWindow(0);
  if (launcher.at < 0) return -1;
  sleepSeconds(0.4);  // the menu waits for its key
  watch.drain();
  const double t0 = monotonicSeconds();
  keys.pressKey("2");
  const auto f = watch.firstFrameOfNewWindow(launcher.window);
  return f.at < 0 ? -1 : f.at - t0;
}

// CPU share over `seconds` once the program's first frame has come and `settle` seconds passed,
// with `key` pressed (if any) to begin.
double cpuShare(const Xvfb& x, const LabFolder& lab, ScreenWatch& watch, XClient& keys,
                const std::string& file, const std::vector<std::string>& wrapper, double settle,
                const char* key, double seconds) {
  watch.drain();
  Program p(x, lab, file, wrapper);
  if (watch.firstFrameOfNewWindow(0).at < 0) return -1;
  sleepSeconds(settle);
  if (key) keys.pressKey(key);
  sleepSeconds(0.5);  // the memo has begun
  const double c0 = cpuSeconds(p.pid()), w0 = monotonicSeconds();
  sleepSeconds(seconds);
  const double c1 = cpuSeconds(p.pid()), w1 = monotonicSeconds();
  return c0 < 0 || c1 < 0 ? -1 : (c1 - c0) / (w1 - w0);
}

void print(const char* what, const Series& s, const char* unit, double scale) {
  const double o = median(s.ours), f = median(s.floor);
  std::printf("%-46s %9.2f %-2s %9.2f %-2s  %5.2fx   %d of %zu\n", what, o * scale, unit, f * scale, unit,
              f > 0 ? o / f : 0.0, s.oursBetter, s.ours.size());
}

// Round by round, ours less the other build's: the load of the moment weighs on both alike.
void printPaired(const char* what, const Series& ours, const Series& other) {
  std::vector<double> d;
  int faster = 0;
  for (std::size_t i = 0; i < ours.ours.size() && i < other.ours.size(); ++i) {
    d.push_back(ours.ours[i] - other.ours[i]);
    if (d.back() < 0) ++faster;
  }
  std::printf("%-46s %+9.2f ms a round (median), ours faster in %d of %zu\n", what, median(d) * 1000, faster,
              d.size());
}

void printRounds(const char* what, const Series& s, double scale) {
  std::printf("  %s, ours / floor each round:", what);
  for (std::size_t i = 0; i < s.ours.size(); ++i)
    std::printf(" %.2f/%.2f", s.ours[i] * scale, s.floor[i] * scale);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const bool startOnly = argc > 2 && std::string(argv[2]) == "start";
  const int cpuRounds = startOnly ? 0 : std::max(3, (rounds + 1) / 2);
  const std::vector<std::string> floorWindow = {POPLAB_SDL_FLOOR, "window"},
                                 floorCells = {POPLAB_SDL_FLOOR, "cells"};
  const char* besideFolder = std::getenv("POPLAB_WINDOW_BESIDE");
  const std::string beside = besideFolder && *besideFolder ? besideFolder : "";
  const bool wasRoot = geteuid() == 0;
  if (wasRoot && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
    std::perror("cannot run as the user nobody");
    return 1;
  }
  LabFolder lab;
  // Where the programs keep the compiled compose table (their home is the lab folder).
  const std::vector<std::string> sameTable = {"XCOMPOSECACHE=" + lab.path() + "/.cache/poplab/compose"};
  Series start, hand, startBeside, handBeside, startCached;
  struct Screen {
    int width, height;
    Series cpu;
  } screens[] = {{1920, 1080, {}}, {3840, 2160, {}}};
  {
    Xvfb x(false, 1920, 1080);
    ScreenWatch watch(x.display());
    XClient keys(x.display());
    if (!watch.ok() || !keys.ok()) {
      std::fprintf(stderr, "cannot watch the Xvfb display (X DAMAGE)\n");
      return 1;
    }
    // One start of each first: the files in the page cache, as after any start.
    startToFirstFrame(x, lab, watch, "fleapop");
    startToFirstFrame(x, lab, watch, "floor", floorWindow);
    for (int i = 0; i < rounds; ++i) {
      const double floor = startToFirstFrame(x, lab, watch, "floor", floorWindow);
      // The other build, if any, in the same round, going first in every other round (a start
      // right after a hand-over runs a little faster); set against the same floor and fresh start.
      const bool besideFirst = !beside.empty() && i % 2 == 1;
      double otherStart = -1, otherHand = -1;
      if (besideFirst) otherStart = startToFirstFrame(x, lab, watch, "fleapop", {beside + "/fleapop"});
      if (besideFirst) otherHand = handOver(x, lab, watch, keys, {beside + "/start"});
      const double fresh = startToFirstFrame(x, lab, watch, "fleapop");
      const double h = handOver(x, lab, watch, keys);
      const double floorCached = startToFirstFrame(x, lab, watch, "floor", floorWindow, sameTable);
      start.add(fresh, floor);
      hand.add(h, fresh);
      startCached.add(fresh, floorCached);
      if (beside.empty()) continue;
      if (!besideFirst) otherStart = startToFirstFrame(x, lab, watch, "fleapop", {beside + "/fleapop"});
      if (!besideFirst) otherHand = handOver(x, lab, watch, keys, {beside + "/start"});
      startBeside.add(otherStart, floor);
      handBeside.add(otherHand, fresh);
    }
  }
  for (auto& s : screens) {
    if (startOnly) break;
    Xvfb x(false, s.width, s.height);
    ScreenWatch watch(x.display());
    XClient keys(x.display());
    if (!watch.ok() || !keys.ok()) return 1;
    for (int i = 0; i < cpuRounds; ++i) {
      const double ours = cpuShare(x, lab, watch, keys, "fleapop", {}, 1.5, "space", 4.0);
      const double floor = cpuShare(x, lab, watch, keys, "floor", floorCells, 0, nullptr, 4.0);
      s.cpu.add(ours, floor);
    }
  }

  std::printf("Xvfb, no window manager; %d rounds (CPU: %d), medians; first frame = first X DAMAGE%s\n",
              rounds, cpuRounds, wasRoot ? "; run as the user nobody" : "");
  std::printf("%-46s %12s %12s  %6s   %s\n", "figure", "poplab", "floor", "ratio", "rounds at or under");
  print("start to first frame (floor: SDL2 window)", start, "ms", 1000);
  print("hand-over key to title (floor: fresh start)", hand, "ms", 1000);
  print("start to first frame (floor: same, table kept)", startCached, "ms", 1000);
  if (!beside.empty()) {
    print("start to first frame, beside build", startBeside, "ms", 1000);
    print("hand-over key to title, beside build", handBeside, "ms", 1000);
    printPaired("start, ours less the beside build", start, startBeside);
    printPaired("hand-over, ours less the beside build", hand, handBeside);
  }
  if (!startOnly) {
    print("CPU, memo typing, 1920x1080 (floor: 1 cell@40Hz)", screens[0].cpu, "%", 100);
    print("CPU, memo typing, 3840x2160 (floor: 1 cell@40Hz)", screens[1].cpu, "%", 100);
  }
  printRounds("start to first frame, ms", start, 1000);
  printRounds("hand-over, ms", hand, 1000);
  if (!beside.empty()) {
    printRounds("start, beside build, ms", startBeside, 1000);
    printRounds("hand-over, beside build, ms", handBeside, 1000);
  }
  if (!startOnly) {
    printRounds("CPU 1920x1080, %", screens[0].cpu, 100);
    printRounds("CPU 3840x2160, %", screens[1].cpu, 100);
  }
  return 0;
}
