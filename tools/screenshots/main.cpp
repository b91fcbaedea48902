// Makes the README's pictures with the real code on the headless host: the launcher menu, the
// memo and a finished chart, shown 4:3 at 960x720 as the window shows them.
//
//   screenshots OUT_DIR
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "lab/RunProgram.h"
#include "platform/Png.h"
#include "platform/SharpScaler.h"
#include "platform/headless/HeadlessHost.h"

using namespace poplab;

namespace {

bool save(const std::string& path, const std::vector<std::pair<double, std::string>>& keys,
          const std::function<host::ProgramEnd(console::Console&)>& program) {
  platform::HeadlessHost host(10 * 3600.0);  // a fixed time of day: the same chart every time
  console::Console con(host, "SHOT");
  for (const auto& [t, k] : keys) host.keyAt(t, k);
  host.run(con, [&] { return program(con); });
  const auto& fb = con.screen.framebuffer();
  constexpr int kW = 960, kH = 720;
  platform::SharpScaler scaler;
  scaler.configure(kW, kH, fb.height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH);
  scaler.render(fb, pixels.data(), kW, 0, kH);
  for (auto& p : pixels) p |= 0xFF000000u;
  std::string error;
  if (!platform::writePngRgba(path, kW, kH, pixels, &error)) {
    std::fprintf(stderr, "screenshots: %s\n", error.c_str());
    return false;
  }
  return true;
}

host::ProgramEnd fleapop(console::Console& c) { return lab::runMain(programs::kFleapop, c); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshots OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = save(dir + "/launcher.png", {},
                       [](console::Console& c) { return lab::runMain(programs::kStart, c); }) &&
                  save(dir + "/title.png", {}, fleapop) && save(dir + "/memo.png", {{2.0, " "}}, fleapop) &&
                  save(dir + "/chart.png", {{2.0, " "}, {60.0, "a"}, {61.0, " "}}, fleapop);
  return ok ? 0 : 1;
}
