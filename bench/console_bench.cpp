// What drawing costs: the chart background, a whole chart, a line of text, one scroll, and
// scaling a whole picture for the window.
//   build/test/bin/console_bench
#include <benchmark/benchmark.h>

#include "console/Console.h"
#include "experiment/SamplingRun.h"
#include "platform/SharpScaler.h"
#include "platform/headless/HeadlessHost.h"

using namespace poplab;

namespace {

void PaintChartBackground(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console con(host, "BENCH");
  experiment::SamplingRun run(con, experiment::microbeProfile());
  for (auto _ : state) {
    run.paintChartBackground();
    benchmark::DoNotOptimize(con.screen.framebuffer().pixels.data());
  }
}
BENCHMARK(PaintChartBackground);

// Background, axes and ticks, origin label, frame, 20 filled dots and the side table; the
// one-second pauses pass in virtual time.
void WholeChart(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console con(host, "BENCH");
  con.seedRandom(1.0);
  experiment::SamplingRun run(con, experiment::microbeProfile());
  host.run(con, [&] {
    for (auto _ : state) {
      run.run();
      run.rewind();
    }
    return con.endProgram();
  });
}
BENCHMARK(WholeChart)->Unit(benchmark::kMicrosecond);

void Print80Characters(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console con(host, "BENCH");
  const std::string line(80, 'x');
  for (auto _ : state) {
    con.screen.locate(25, 1);
    con.screen.printText(line, false);
  }
}
BENCHMARK(Print80Characters);

void ScrollOnce(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console con(host, "BENCH");
  for (auto _ : state) {
    con.screen.locate(24, 1);
    con.screen.printText("", true);
  }
}
BENCHMARK(ScrollOnce);

// One whole picture into the default window of a 1280x1024 screen (1024x768), of a 1920x1080
// one (1152x864) and a picture as high as that screen (1440x1080): what a mode change costs.
void ScaleWholePicture(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console con(host, "BENCH");
  experiment::SamplingRun run(con, experiment::microbeProfile());
  run.paintChartBackground();
  run.drawAxes();
  const int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
  platform::SharpScaler scaler;
  scaler.configure(w, h, 350);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  for (auto _ : state) {
    scaler.render(con.screen.framebuffer(), out.data(), w, 0, h);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(ScaleWholePicture)->Arg(1024)->Arg(1152)->Arg(1440)->Unit(benchmark::kMicrosecond);

// What a window shows after one more memo character (one text row changed; its rows stamped, at
// 1152x864 and 2880x2160), and after the title screen gives way to the memo's first screen (a
// mode change), at 1152x864.
void UpdateAfterOneCharacter(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console con(host, "BENCH");
  con.screen.setColor(1, 7);
  const auto height = static_cast<int>(state.range(0)), width = height * 4 / 3;
  platform::SharpScaler scaler;
  scaler.followRowStamps(true);  // as the window's picture does
  scaler.configure(width, height, 350);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  scaler.update(con.screen.framebuffer(), out.data(), width);
  int column = 1;
  for (auto _ : state) {
    con.screen.locate(5, static_cast<std::int16_t>(column));
    con.screen.printText(column % 2 ? "a" : "b", false);
    column = column % 78 + 1;
    benchmark::DoNotOptimize(scaler.update(con.screen.framebuffer(), out.data(), width));
  }
}
BENCHMARK(UpdateAfterOneCharacter)->Arg(864)->Arg(2160)->Unit(benchmark::kMicrosecond);

void UpdateTitleToMemo(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console title(host, "BENCH"), memo(host, "BENCH");
  title.screen.setMode(console::VideoMode::Title);
  title.screen.setColor(1, 7);
  title.screen.locate(5, 29);
  title.screen.printText("LABORATORNAYA RABOTA", true);
  memo.screen.setColor(1, 7);
  memo.screen.locate(2, 25);
  memo.screen.printText("PAMYATKA PROVODYASHCHEMU EKSPERIMENT", true);
  platform::SharpScaler scaler;
  std::vector<std::uint32_t> out(1152 * 864);
  for (auto _ : state) {
    scaler.configure(1152, 864, 200);
    scaler.update(title.screen.framebuffer(), out.data(), 1152);
    scaler.configure(1152, 864, 350);
    benchmark::DoNotOptimize(scaler.update(memo.screen.framebuffer(), out.data(), 1152));
  }
}
BENCHMARK(UpdateTitleToMemo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
