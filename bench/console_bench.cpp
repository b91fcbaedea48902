// What drawing costs: the chart background, a whole chart, a line of text, one scroll, and
// scaling a whole picture for the window.
//   build/test/bin/console_bench
#include <benchmark/benchmark.h>

#include "console/Console.h"
#include "experiment/SamplingRun.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/SharpScaler.h"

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
  host.run([&] {
    for (auto _ : state) {
      run.run();
      run.rewind();
    }
    con.endProgram();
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

// One whole picture into a 1024x768 window: what a mode change costs to show.
void ScaleWholePicture(benchmark::State& state) {
  platform::HeadlessHost host;
  console::Console con(host, "BENCH");
  experiment::SamplingRun run(con, experiment::microbeProfile());
  run.paintChartBackground();
  run.drawAxes();
  platform::SharpScaler scaler;
  scaler.configure(1024, 768, 350);
  std::vector<std::uint32_t> out(1024 * 768);
  for (auto _ : state) {
    scaler.render(con.screen.framebuffer(), out.data(), 1024, 0, 768);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(ScaleWholePicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
