// Keeping a run adds no delay the user sees: in the real window under Xvfb (1920x1080, no
// window manager), the time from the key that ends a run's last pause to the "итог N
// эксперимента" line on the screen, for germpop without a journal (as before), with its
// journal in a fresh folder, and with a journal whose file another program holds locked (the
// write waits, as on a stalled network home folder). Each run's pauses are cut short by Shift.
//   bench/journal_window_bench.sh [runs]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/window/Desktop.h"
#include "tests/window/XClient.h"

using namespace poplab::wintest;

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr std::uint32_t kGrey = 0xAAAAAA;
// germpop's window opens 4:3, four fifths of the screen high, centred: the picture 1152x864.
constexpr int kPictureX = (kScreenWidth - 1152) / 2, kPictureY = (kScreenHeight - 864) / 2;
constexpr double kScale = 864.0 / 350.0;

int screenY(int framebufferY) { return kPictureY + static_cast<int>(framebufferY * kScale); }
int screenX(int framebufferX) { return kPictureX + static_cast<int>(framebufferX * 1152.0 / 640.0); }

// Whether the screen row shows something other than the grey background between two columns.
bool inkBetween(const std::vector<std::uint32_t>& row, int x0, int x1) {
  for (int x = x0; x <= x1 && x < static_cast<int>(row.size()); ++x)
    if (row[static_cast<std::size_t>(x)] != kGrey) return true;
  return false;
}

bool waitUntil(const std::function<bool()>& done, double timeout) {
  const double end = monotonicSeconds() + timeout;
  while (monotonicSeconds() < end)
    if (done()) return true;
  return false;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One program start, through the memo, then `runs` runs; the key-to-caption time of each.
std::vector<double> measure(const Xvfb& x, const LabFolder& lab, XClient& client,
                            const std::vector<std::string>& wrapper, const std::vector<std::string>& env,
                            int runs) {
  std::vector<double> times;
  Program p(x, lab, "germpop", wrapper, env);
  // The 20th line of the side table (row 23, columns 70 to 79) and the caption (row 25, from
  // column 50), each at the middle of its glyphs.
  const int tableY = screenY(22 * 14 + 7), captionY = screenY(24 * 14 + 7);
  const int tableX0 = screenX(69 * 8), tableX1 = screenX(79 * 8) - 1;
  const int captionX0 = screenX(49 * 8), captionX1 = screenX(68 * 8) - 1;
  if (!waitUntil([&] { return inkBetween(client.screenRow(kScreenHeight / 2), 0, kScreenWidth - 1); }, 10))
    return times;
  sleepSeconds(1.5);
  client.pressKey("space");  // the title's space bar; the memo is typed for about 35 s
  sleepSeconds(38);
  client.pressKey("a");
  client.pressKey("space");
  for (int k = 0; k < runs; ++k) {
    // The run begins with a grey screen: the last run's table goes.
    if (!waitUntil([&] { return !inkBetween(client.screenRow(tableY), tableX0, tableX1); }, 10)) break;
    for (int n = 1; n < 20; ++n) {
      sleepSeconds(0.06);  // the next sample is drawn well within this
      client.pressKey("Shift_L");
    }
    // Sample 20 drawn (its table line, then its dot, then the run is kept): its pause runs.
    if (!waitUntil([&] { return inkBetween(client.screenRow(tableY), tableX0, tableX1); }, 5)) break;
    sleepSeconds(0.01);
    const auto before = client.screenRow(captionY);
    const double t0 = monotonicSeconds();
    client.pressKey("Shift_L");
    if (!waitUntil([&] { return client.screenRow(captionY) != before; }, 5)) break;
    times.push_back(monotonicSeconds() - t0);
    if (!inkBetween(client.screenRow(captionY), captionX0, captionX1)) break;
    sleepSeconds(0.05);
    client.pressKey("space");  // germpop: the first key decides; the next run
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  Xvfb x(false, kScreenWidth, kScreenHeight);
  LabFolder lab({"germpop"});
  XClient client(x.display());
  if (!client.ok()) {
    std::fprintf(stderr, "cannot open the Xvfb display\n");
    return 1;
  }
  namespace fs = std::filesystem;
  const std::string fresh = lab.path() + "/fresh", locked = lab.path() + "/locked";
  fs::create_directories(locked + "/poplab");
  const std::string lockedFile = locked + "/poplab/Бактерии.csv";
  std::ofstream(lockedFile).close();
  const int fd = open(lockedFile.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    std::fprintf(stderr, "cannot lock %s\n", lockedFile.c_str());
    return 1;
  }
  const auto before = measure(x, lab, client, {POPLAB_GERMPOP_WITHOUT_JOURNAL}, {}, runs);
  const auto kept = measure(x, lab, client, {}, {"XDG_DOCUMENTS_DIR=" + fresh}, runs);
  const auto stalled = measure(x, lab, client, {}, {"XDG_DOCUMENTS_DIR=" + locked}, runs);
  std::size_t keptRows = 0;
  {
    std::ifstream csv(fresh + "/poplab/Бактерии.csv");
    std::string line;
    while (std::getline(csv, line)) ++keptRows;
  }
  std::printf("key ending the last pause to the \"итог N эксперимента\" line, 1152x864 window, Xvfb %dx%d\n",
              kScreenWidth, kScreenHeight);
  auto row = [](const char* what, const std::vector<double>& v) {
    std::printf("%-52s %3zu runs  median %6.1f ms  max %6.1f ms\n", what, v.size(), median(v) * 1000,
                v.empty() ? -1.0 : *std::max_element(v.begin(), v.end()) * 1000);
  };
  row("without a journal (as before)", before);
  row("journal in a fresh folder", kept);
  row("journal's file locked by another program (stalls)", stalled);
  std::printf("rows in the fresh journal: %zu (a header and %zu runs)\n", keptRows,
              keptRows ? keptRows - 1 : 0);
  close(fd);
  return 0;
}
