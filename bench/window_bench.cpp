// The figures of the real window, under Xvfb, for our programs and for a naive busy-polling
// SDL loop beside them: time from start to the first frame shown, key-to-screen latency, CPU
// while waiting for a key, peak memory, and the hand-over from the launcher to an experiment.
//   bench/window_bench.sh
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

struct Figures {
  std::vector<double> firstFrame, keyToScreen;
  double cpu = -1, rss = -1, handOver = -1;
};

// A screen row through the given fraction of the window's height (the programs open 4:3, four
// fifths of the screen high, centred).
int rowAt(XClient& x, double fraction) {
  const int h = std::min(x.screenHeight() * 4 / 5, x.screenWidth() * 4 / 5 * 3 / 4);
  return (x.screenHeight() - h) / 2 + static_cast<int>(fraction * h);
}

// One start: the first frame, then (once it waits for a key) CPU over `idle` seconds, then one
// key and the time until the screen changes.
void measureStart(Figures& f, const Xvfb& x, const LabFolder& lab, XClient& client, const std::string& file,
                  const std::vector<std::string>& argv, double settle, double idle) {
  const int y = rowAt(client, 0.06);  // the memo heading's row
  Program p(x, lab, file, argv);
  const double t = pollRow(client, y, rowHasGrey);
  if (t < 0) return;
  f.firstFrame.push_back(t);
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
  if (k >= 0) f.keyToScreen.push_back(k);
  f.rss = std::max(f.rss, peakRssMegabytes(p.pid()));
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
  std::printf("%-38s %s   %s\n", what, cell(ours).c_str(), cell(naive).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  Xvfb x(false);  // no window manager: windows stand where they ask to, centred
  LabFolder lab;
  XClient client(x.display());
  if (!client.ok()) {
    std::fprintf(stderr, "cannot open the Xvfb display\n");
    return 1;
  }
  Figures ours, naive;
  // fleapop: the title after the calibration second waits for the space bar, which brings the memo.
  for (int i = 0; i < runs; ++i) measureStart(ours, x, lab, client, "fleapop", {}, 1.5, i == 0 ? 3.0 : 0);
  for (int i = 0; i < runs; ++i)
    measureStart(naive, x, lab, client, "naive", {POPLAB_NAIVE_LOOP}, 0.5, i == 0 ? 3.0 : 0);

  // The hand-over: from the deciding key in the launcher to fleapop's first frame.
  std::vector<double> handOvers;
  for (int i = 0; i < runs; ++i) {
    Program start(x, lab, "start");
    const int y = rowAt(client, 0.34);  // the first menu item; fleapop's heading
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
  ours.handOver = median(handOvers);

  std::printf("%d runs each, Xvfb 1280x1024\n", runs);
  std::printf("%-38s %14s   %14s\n", "figure", "poplab", "naive SDL loop");
  print("start to first frame, median", median(ours.firstFrame), median(naive.firstFrame), "ms", 1000);
  print("key to screen, median", median(ours.keyToScreen), median(naive.keyToScreen), "ms", 1000);
  print("CPU while waiting for a key", ours.cpu, naive.cpu, "%", 100);
  print("peak RSS", ours.rss, naive.rss, "MB", 1);
  print("hand-over, key to next frame, median", ours.handOver, -1, "ms", 1000);
  return 0;
}
