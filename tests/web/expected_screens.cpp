// The screens the page must show, drawn by the headless host for the same keys, for the browser
// test: PPM files, and the desktop's PNG of one of them to compare the page's download with; and
// for each size given, the launcher and germpop's title as the sharp bilinear scaler draws them
// at that size, to compare the visible canvas with; and what the page's live region says on
// some of them (a .txt file: the screen's title, then its lines since it appeared).
//
//   page_expected OUT_DIR CLOCK [WIDTHxHEIGHT...]
//   (CLOCK: the programs' first clock reading, seconds since midnight)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lab/RunProgram.h"
#include "platform/SharpScaler.h"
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

// The framebuffer a program shows once it waits for its first key (the launcher's menu, a title:
// the same at any time of day).
template <typename Program>
host::Framebuffer waitingScreen(const char* module, Program program) {
  platform::HeadlessHost host;
  console::Console con(host, module);
  host.run(con, [&] { return program(con); });
  return con.screen.framebuffer();
}

// The text told since the last new screen of a flow: its title on the first line, then the lines.
bool writeSaid(const std::string& path, const char* module,
               const std::function<host::ProgramEnd(console::Console&)>& program,
               const std::vector<std::pair<double, std::string>>& keys, double clock) {
  std::vector<host::ScreenText> told;
  wintest::headlessScreen(
      module, program, keys,
      [&](platform::HeadlessHost& h) { h.onText([&](const host::ScreenText& t) { told.push_back(t); }); },
      clock);
  std::string text;
  for (const host::ScreenText& t : told) {
    if (t.newScreen) text = t.title + "\n";
    for (const std::string& line : t.lines) text += line + "\n";
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return !out.fail();
}

platform::RgbImage scaled(const host::Framebuffer& fb, int width, int height) {
  platform::SharpScaler scaler;
  scaler.configure(width, height, fb.height);
  platform::RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  scaler.render(fb, image.pixels.data(), width, 0, height);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: page_expected OUT_DIR CLOCK [WIDTHxHEIGHT...]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const double clock = std::atof(argv[2]);
  auto fleapop = [](console::Console& c) { return lab::runMain(programs::kFleapop, c); };
  auto germpop = [](console::Console& c) { return lab::runMain(programs::kGermpop, c); };
  auto launcher = [](console::Console& c) { return lab::runMain(programs::kStart, c); };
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
      writePpm(dir + "/germpop-title.ppm", germpopTitle) &&
      writeSaid(dir + "/launcher.txt", "START", launcher, {}, clock) &&
      writeSaid(dir + "/fleapop-title.txt", "FLEAPOP1", fleapop, {}, clock) &&
      writeSaid(dir + "/fleapop-memo.txt", "FLEAPOP1", fleapop, {{2.0, " "}}, clock) &&
      writeSaid(dir + "/fleapop-chart.txt", "FLEAPOP1", fleapop, {{2.0, " "}, {60.0, "a"}, {61.0, " "}},
                clock);
  // The desktop's PNG of germpop's title, as PrintScreen saves it.
  platform::HeadlessHost host;
  console::Console con(host, "GERMPOP1");
  host.run(con, [&] { return germpop(con); });
  ok = ok && platform::writePng(con.screen.framebuffer(), dir + "/germpop-title.png");
  const host::Framebuffer launcherFb = waitingScreen("START", launcher);
  const host::Framebuffer germpopFb = waitingScreen("GERMPOP1", germpop);
  for (int i = 3; i < argc; ++i) {
    int width = 0, height = 0;
    if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 || width > 8192 ||
        height > 8192) {
      std::fprintf(stderr, "page_expected: not a size: %s\n", argv[i]);
      return 2;
    }
    ok = ok && writePpm(dir + "/launcher@" + argv[i] + ".ppm", scaled(launcherFb, width, height)) &&
         writePpm(dir + "/germpop-title@" + argv[i] + ".ppm", scaled(germpopFb, width, height));
  }
  return ok ? 0 : 1;
}
