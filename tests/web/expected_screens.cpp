// The screens the page must show, drawn by the headless host for the same keys, for the browser
// test: PPM files, and the desktop's PNG of one of them to compare the page's download with.
//
//   page_expected OUT_DIR CLOCK    (CLOCK: the programs' first clock reading, seconds since midnight)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "experiment/ExperimentMain.h"
#include "launcher/LauncherMain.h"
#include "tests/HeadlessScreens.h"

using namespace poplab;

namespace {

bool writePpm(const std::string& path, const platform::RgbImage& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (const std::uint32_t p : image.pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
    out.write(rgb, 3);
  }
  // What is still buffered is written on closing: only then is the file known to be whole.
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: page_expected OUT_DIR CLOCK\n");
    return 2;
  }
  const std::string dir = argv[1];
  const double clock = std::atof(argv[2]);
  auto fleapop = [](console::Console& c) { experiment::experimentMain(c, experiment::daphniaProfile()); };
  auto germpop = [](console::Console& c) { experiment::experimentMain(c, experiment::microbeProfile()); };
  auto launcher = [](console::Console& c) { launcher::launcherMain(c); };
  const auto germpopTitle = wintest::headlessScreen("GERMPOP1", germpop, {}, {}, clock);
  bool ok =
      writePpm(dir + "/launcher.ppm", wintest::headlessScreen("START", launcher, {}, {}, clock)) &&
      writePpm(dir + "/fleapop-title.ppm", wintest::headlessScreen("FLEAPOP1", fleapop, {}, {}, clock)) &&
      writePpm(dir + "/fleapop-memo.ppm",
               wintest::headlessScreen("FLEAPOP1", fleapop, {{2.0, " "}}, {}, clock)) &&
      // The memo is typed by 40 s; a key and the space bar then start the first run.
      writePpm(
          dir + "/fleapop-chart.ppm",
          wintest::headlessScreen("FLEAPOP1", fleapop, {{2.0, " "}, {60.0, "a"}, {61.0, " "}}, {}, clock)) &&
      writePpm(dir + "/germpop-title.ppm", germpopTitle);
  // The desktop's PNG of germpop's title, as PrintScreen saves it.
  platform::HeadlessHost host;
  console::Console con(host, "GERMPOP1");
  host.run([&] { germpop(con); });
  ok = ok && platform::writePng(con.screen.framebuffer(), dir + "/germpop-title.png");
  return ok ? 0 : 1;
}
