/*
 * Writes the memo screen and measures the pace at which it is typed. The count from calibratePace
 * is passed through showMemo to typeText, which pauses in proportion to it after each character.
 */
#include "experiment/Memo.h"

#include "console/Cp866.h"

namespace poplab::experiment {

std::string_view memoHeading() {
  static const std::string heading = cp866::fromUtf8(" ПАМЯТКА ПРОВОДЯЩЕМУ ЭКСПЕРИМЕНТ");
  return heading;
}

std::int64_t calibratePace(console::Console& con) {
  const float t0 = con.clockSeconds();
  std::int64_t count = 0;
  for (;;) {
    const float t = con.clockSeconds();
    ++count;
    // Started at 86399.5 and read at 0.6, this is -86398.9, which the correction below turns into
    // about 1.1 and so ends the loop.
    float elapsed = t - t0;
    // Past midnight the clock starts again from 0: count on from there rather than wait a day.
    if (elapsed < 0.0f) elapsed += 86400.0f;
    if (elapsed > 1.0f) break;
  }
  return count / 3;
}

void printCentred(console::Console& con, std::string_view text, std::int16_t row) {
  // One byte is one column in code page 866. A text of 20 characters starts in column 30; one
  // longer than 78 would give a column below 1.
  const auto column = static_cast<std::int16_t>((80 - static_cast<int>(text.size())) / 2);
  con.screen.locate(row, column);
  con.screen.printText(text, true);
}

void typeText(console::Console& con, std::string_view text, std::int16_t row, std::int16_t column,
              std::int64_t paceCount) {
  const std::size_t n = text.size();
  con.screen.locate(row, column);
  for (std::size_t i = 0; i < n; ++i) {
    con.screen.printText(text.substr(i, 1), false);
    con.countPaceUnits(2 * paceCount);
  }
}

void showMemo(console::Console& con, const ExperimentProfile& profile, std::int64_t paceCount) {
  printCentred(con, memoHeading(), 2);
  for (std::int16_t k = 1; k <= 19; ++k)
    typeText(con, profile.memoLines[static_cast<std::size_t>(k - 1)], static_cast<std::int16_t>(4 + k), 5,
             paceCount);
}

}  // namespace poplab::experiment
