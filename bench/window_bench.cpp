// The figures of the real window, under Xvfb (1920x1080, no window manager), for our programs
// and for a naive busy-polling SDL loop beside them: time from start to the first frame shown,
// key-to-screen latency in the default window and fullscreen, CPU and wake-ups while waiting
// for a key, how soon a signal ends the program, peak memory, and the hand-over from the
// launcher to an experiment.
//   bench/window_bench.sh [runs]
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/window/Desktop.h"
#include "tests/window/XClient.h"

using namespace poplab::wintest;

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr std::uint32_t kGrey = 0xAAAAAA;

bool rowHasGrey(const std::vector<std::uint32_t>& row) {
  return std::find(row.begin(), row.end(), kGrey) != row.end();
}

// Polls one screen row until `done` says so; the seconds it took, or -1.
double pollRow(XClient& x, int y, const std::function<bool(const std::vector<std::uint32_t>&)>& done,
               double timeout = 10) {
  const double start = monotonicSeconds();
  while (monotonicSeconds() - start < timeout) {
    if (done(x.screenRow(y))) return monotonicSeconds() - start;
  }
  return -1;
}

double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream s(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    s >> field;
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Context switches of all the process's threads: each one a wake-up.
long contextSwitches(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(tasks.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(tasks + "/" + e->d_name + "/status");
      std::string line;
      while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          total += std::stol(line.substr(line.find(':') + 1));
    }
    closedir(d);
  }
  return total;
}

double peakRssMegabytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The 4:3 picture's rows for a window of `h` pixels high, centred on the screen.
int rowAt(int windowHeight, double fraction) {
  return (kScreenHeight - windowHeight) / 2 + static_cast<int>(fraction * windowHeight);
}
// Our programs open 4:3, four fifths of the screen high.
constexpr int kDefaultHeight = kScreenHeight * 4 / 5;

struct Figures {
  std::vector<double> firstFrame, keyToScreen, keyToScreenFull;
  double cpu = -1, rss = -1;
};

// One start: the first frame; once it waits for a key, CPU over `idle` seconds; then one key
// and the time until the screen changes.
void measureStart(Figures& f, const Xvfb& x, const LabFolder& lab, XClient& client, const std::string& file,
                  const std::vector<std::string>& argv, const std::vector<std::string>& env, int y,
                  std::vector<double>& keyToScreen, double settle, double idle) {
  Program p(x, lab, file, argv, env);
  const double t = pollRow(client, y, rowHasGrey);
  if (t < 0) return;
  if (env.empty()) f.firstFrame.push_back(t);
  sleepSeconds(settle);
  if (idle > 0) {
    const double c0 = cpuSeconds(p.pid()), w0 = monotonicSeconds();
    sleepSeconds(idle);
    f.cpu = (cpuSeconds(p.pid()) - c0) / (monotonicSeconds() - w0);
  }
  const auto before = client.screenRow(y);
  client.pressKey("space");
  const double k = pollRow(
      client, y, [&](const auto& row) { return row != before; }, 5);
  if (k >= 0) keyToScreen.push_back(k);
  f.rss = std::max(f.rss, peakRssMegabytes(p.pid()));
}

// Wake-ups a second while a program waits for a key, over `seconds`.
double wakeUpsPerSecond(const Xvfb& x, const LabFolder& lab, XClient& client, const std::string& file,
                        double settle, double seconds) {
  Program p(x, lab, file);
  if (pollRow(client, rowAt(kDefaultHeight, 0.5), rowHasGrey) < 0) return -1;
  sleepSeconds(settle);
  const long c0 = contextSwitches(p.pid());
  const double w0 = monotonicSeconds();
  sleepSeconds(seconds);
  return static_cast<double>(contextSwitches(p.pid()) - c0) / (monotonicSeconds() - w0);
}

// From SIGTERM to the program's end, `after` seconds past its first frame (with `keys` typed).
double signalToExit(const Xvfb& x, const LabFolder& lab, XClient& client, const std::string& file,
                    const std::vector<std::string>& keys, double after) {
  Program p(x, lab, file);
  if (pollRow(client, rowAt(kDefaultHeight, 0.5), rowHasGrey) < 0) return -1;
  for (const auto& k : keys) {
    client.pressKey(k);
    sleepSeconds(0.05);
  }
  sleepSeconds(after);
  const double t0 = monotonicSeconds();
  kill(p.pid(), SIGTERM);
  if (!p.waitForExit(5)) return -1;
  return monotonicSeconds() - t0;
}

void print(const char* what, double ours, double naive, const char* unit, double scale) {
  auto cell = [&](double v) {
    char b[32];
    if (v < 0)
      std::snprintf(b, sizeof b, "%14s", "-");
    else
      std::snprintf(b, sizeof b, "%11.1f %-2s", v * scale, unit);
    return std::string(b);
  };
  std::printf("%-44s %s   %s\n", what, cell(ours).c_str(), cell(naive).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  Xvfb x(false, kScreenWidth, kScreenHeight);  // no window manager: windows stand where they ask to
  LabFolder lab;
  XClient client(x.display());
  if (!client.ok()) {
    std::fprintf(stderr, "cannot open the Xvfb display\n");
    return 1;
  }
  Figures ours, naive;
  // fleapop: the title after the calibration second waits for the space bar, which brings the
  // memo. The row is the memo heading's.
  for (int i = 0; i < runs; ++i)
    measureStart(ours, x, lab, client, "fleapop", {}, {}, rowAt(kDefaultHeight, 0.06), ours.keyToScreen, 1.5,
                 i == 0 ? 3.0 : 0);
  // The same in a window as large as the screen (as fullscreen, which needs a window manager
  // here), as a hand-over brings it: the picture 1440x1080.
  for (int i = 0; i < runs; ++i)
    measureStart(ours, x, lab, client, "fleapop", {}, {"POPLAB_HANDOVER=v1;window=0,0,1920,1080,0"},
                 rowAt(kScreenHeight, 0.06), ours.keyToScreenFull, 1.5, 0);
  for (int i = 0; i < runs; ++i)
    measureStart(naive, x, lab, client, "naive", {POPLAB_NAIVE_LOOP}, {}, rowAt(768, 0.06), naive.keyToScreen,
                 0.5, i == 0 ? 3.0 : 0);

  // The hand-over: from the deciding key in the launcher to fleapop's first frame.
  std::vector<double> handOvers;
  for (int i = 0; i < runs; ++i) {
    Program start(x, lab, "start");
    const int y = rowAt(kDefaultHeight, 0.34);  // the first menu item; fleapop's heading
    if (pollRow(client, y, rowHasGrey) < 0) continue;
    sleepSeconds(0.3);
    const auto menu = client.screenRow(y);
    const double t0 = monotonicSeconds();
    client.pressKey("2");
    // The launcher's window goes, fleapop's comes: grey again, and no longer the menu.
    if (pollRow(client, y, [&](const auto& row) { return rowHasGrey(row) && row != menu; }) >= 0)
      handOvers.push_back(monotonicSeconds() - t0);
    ours.rss = std::max(ours.rss, peakRssMegabytes(start.pid()));
  }

  const double wakeLauncher = wakeUpsPerSecond(x, lab, client, "start", 1.0, 10.0);
  const double wakeTitle = wakeUpsPerSecond(x, lab, client, "fleapop", 2.0, 10.0);
  std::vector<double> sigCalibrating, sigWaiting, sigTyping;
  for (int i = 0; i < runs; ++i) {
    sigCalibrating.push_back(signalToExit(x, lab, client, "germpop", {}, 0.3));
    sigWaiting.push_back(signalToExit(x, lab, client, "start", {}, 0.5));
    sigTyping.push_back(signalToExit(x, lab, client, "germpop", {"space"}, 2.0));
  }

  std::printf("%d runs each, Xvfb %dx%d\n", runs, kScreenWidth, kScreenHeight);
  std::printf("%-44s %14s   %14s\n", "figure", "poplab", "naive SDL loop");
  print("start to first frame, median", median(ours.firstFrame), median(naive.firstFrame), "ms", 1000);
  print("key to screen, 1152x864 window, median", median(ours.keyToScreen), -1, "ms", 1000);
  print("key to screen, 1920x1080 window, median", median(ours.keyToScreenFull), -1, "ms", 1000);
  print("key to screen, naive 1024x768 window, median", -1, median(naive.keyToScreen), "ms", 1000);
  print("CPU while waiting for a key", ours.cpu, naive.cpu, "%", 100);
  print("wake-ups a second, launcher waiting", wakeLauncher, -1, "/s", 1);
  print("wake-ups a second, title waiting", wakeTitle, -1, "/s", 1);
  print("SIGTERM to exit, calibrating, median", median(sigCalibrating), -1, "ms", 1000);
  print("SIGTERM to exit, waiting for a key, median", median(sigWaiting), -1, "ms", 1000);
  print("SIGTERM to exit, typing the memo, median", median(sigTyping), -1, "ms", 1000);
  print("SIGTERM to exit, slowest of all",
        std::max({*std::max_element(sigCalibrating.begin(), sigCalibrating.end()),
                  *std::max_element(sigWaiting.begin(), sigWaiting.end()),
                  *std::max_element(sigTyping.begin(), sigTyping.end())}),
        -1, "ms", 1000);
  print("peak RSS", ours.rss, naive.rss, "MB", 1);
  print("hand-over, key to next frame, median", median(handOvers), -1, "ms", 1000);
  return 0;
}
