// What drawing costs: the chart background, a whole chart, a line of text, one scroll.
//   build/test/bin/console_bench
#include <benchmark/benchmark.h>

#include "console/Console.h"
#include "experiment/SamplingRun.h"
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

}  // namespace

BENCHMARK_MAIN();
