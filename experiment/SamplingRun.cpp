#include "experiment/SamplingRun.h"

#include <cmath>

namespace poplab::experiment {

using console::Point;

namespace {
Point pt(int x, int y) { return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }
}  // namespace

void SamplingRun::run() {
  auto& screen = con_.screen;
  paintChartBackground();
  drawAxes();
  screen.locate(25, 1);
  screen.printNumber(0, false);  // the origin label; the frame is drawn over its cells
  screen.drawBox(pt(0, 0), pt(639, 348), 15);
  screen.setColor(1, 7);
  // A run that finds the base values used up (no rewind since the last) takes them again from the
  // first: there are only twenty.
  if (readPosition_ >= static_cast<int>(profile_.baseValues.size())) readPosition_ = 0;
  std::int16_t x = 36;
  for (std::int16_t n = 1; n <= 20; ++n) {
    std::int16_t sample = profile_.baseValues[static_cast<std::size_t>(readPosition_++)];
    perturbValue(sample);
    const std::int16_t count = countOf(sample);
    screen.locate(static_cast<std::int16_t>(n + 3), 70);
    screen.printNumber(n, false);
    screen.printText("-", false);
    screen.printNumber(count, true);
    const auto y = static_cast<std::int16_t>(330 - profile_.countDivisor * count);
    screen.drawCircle({x, y}, 3.0f, 1);
    screen.floodFill({x, y}, 1, 1);
    con_.sleepSeconds(1);
    x = static_cast<std::int16_t>(x + 25);
  }
}

void SamplingRun::paintChartBackground() {
  for (int x = 0; x <= 639; ++x) con_.screen.drawLine(pt(x, 0), pt(x, 349), 7);
}

void SamplingRun::drawAxes() {
  auto& screen = con_.screen;
  screen.drawLine(pt(16, 50), pt(16, 330), 15);
  screen.drawLineTo(pt(550, 330), 15);
  screen.drawLine(pt(20, 54), pt(16, 50), 15);
  screen.drawLineTo(pt(12, 54), 15);
  screen.drawLine(pt(547, 328), pt(550, 330), 15);
  screen.drawLineTo(pt(547, 332), 15);
  for (int x = 36; x <= 536; x += 25) screen.drawLine(pt(x, 328), pt(x, 332), 15);
  for (int y = 330; y >= 60; y -= 15) screen.drawLine(pt(14, y), pt(18, y), 15);
}

void SamplingRun::perturbValue(std::int16_t& value) {
  const float r = con_.randomUnit();
  const auto d = static_cast<std::int16_t>(std::floor(r * 16.0f + (-8.0f)));
  value = static_cast<std::int16_t>(value + d);
}

std::int16_t SamplingRun::countOf(std::int16_t sampleValue) const {
  // Divided as single-precision reals and rounded down.
  return static_cast<std::int16_t>(
      std::floor(static_cast<float>(sampleValue) / static_cast<float>(profile_.countDivisor)));
}

}  // namespace poplab::experiment
