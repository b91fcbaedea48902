/*
 * Takes the user through one sitting: title screen, memo, then sampling runs repeated for as long
 * as space is the deciding key. Control moves straight down experimentMain, and the key waits are
 * its only gates. The pace is measured while the title stands and is then handed to the memo's
 * typing. One SamplingRun serves the whole loop, so its read position must be rewound between
 * runs. Whatever ends the loop, the result is a handover to the launcher.
 */
#include "experiment/ExperimentMain.h"

#include "console/Cp866.h"
#include "experiment/Memo.h"
#include "experiment/SamplingRun.h"
#include "programs/Programs.h"

namespace poplab::experiment {

using console::VideoMode;

namespace {
struct Texts {
  std::string laboratoryWork = cp866::fromUtf8("ЛАБОРАТОРНАЯ РАБОТА");
  std::string dots = std::string(80, '.');
  std::string modelExperiment = cp866::fromUtf8("(модельный эксперимент)");
  std::string authorCredit = cp866::fromUtf8("КОМАНДА ПРОЕКТА");
  std::string year = cp866::fromUtf8("1999г.");
  std::string result = cp866::fromUtf8("итог");
  std::string ofExperiment = cp866::fromUtf8("эксперимента");
  std::string prompt = cp866::fromUtf8("пробел - продолжение работы, другая клавиша - окончание");
};

// Built on the first call and kept until the program ends, so references to its strings stay
// valid.
const Texts& texts() {
  static const Texts t;
  return t;
}
}  // namespace

void waitForSpace(console::Keyboard& keyboard) {
  while (keyboard.pollKey() != " ") {
  }
}

void waitForAnyKey(console::Keyboard& keyboard) {
  while (keyboard.pollKey().empty()) {
  }
}

// Unlike waitForAnyKey, it hands back the key that ended the wait, because the caller's choice
// depends on it.
std::string readDecidingKey(console::Keyboard& keyboard) {
  std::string key = keyboard.pollKey();
  while (key.empty()) key = keyboard.pollKey();
  return key;
}

void showTitle(console::Console& con, const ExperimentProfile& profile) {
  const Texts& t = texts();
  struct Line {
    std::int16_t row, column;
    const std::string& text;
    bool lineEnd;
  };
  // In this order; the row of full stops at the bottom has no line end, so nothing scrolls.
  const Line lines[] = {
      {5, 29, t.laboratoryWork, true},
      {1, 1, t.dots, true},
      {25, 1, t.dots, false},
      {9, profile.headingColumn, profile.heading, true},
      {10, 28, t.modelExperiment, true},
      {22, 32, t.authorCredit, true},
      {23, 70, t.year, true},
  };
  for (const Line& line : lines) {
    con.screen.locate(line.row, line.column);
    con.screen.printText(line.text, line.lineEnd);
  }
}

host::ProgramEnd experimentMain(console::Console& con, const ExperimentProfile& profile,
                                RunJournal* journal) {
  auto& screen = con.screen;
  const Texts& t = texts();
  screen.setMode(VideoMode::Title);
  screen.setColor(1, 7);
  showTitle(con, profile);
  const std::int64_t paceCount = calibratePace(con);
  // Seeded before the first run draws its perturbations, so that they vary with the time of day.
  con.seedRandom(static_cast<double>(con.clockSeconds()));
  waitForSpace(con.keyboard);

  screen.setMode(VideoMode::Work);
  screen.setColor(1, 7);
  showMemo(con, profile, paceCount);
  waitForAnyKey(con.keyboard);
  // A second wait: a space that ended the first one does not count here, so leaving the memo takes
  // at least two keys.
  waitForSpace(con.keyboard);

  SamplingRun sampling(con, profile);
  std::int16_t experimentNumber = 1;
  std::string decidingKey;
  // A null journal is allowed, and the counts then go nowhere.
  const auto keep = [journal](const SamplingRun::Counts& counts) {
    if (journal) journal->keep(counts);
  };
  do {
    sampling.run(keep);
    screen.locate(25, 50);
    screen.printText(t.result, false);
    screen.printNumber(experimentNumber, false);
    screen.printText(t.ofExperiment, false);
    screen.locate(2, 5);
    screen.printText(t.prompt, false);
    ++experimentNumber;
    sampling.rewind();
    // This key is dropped whatever it is; only the next one decides.
    if (profile.extraKeyBeforeChoice) waitForAnyKey(con.keyboard);
    decidingKey = readDecidingKey(con.keyboard);
  } while (decidingKey == " ");
  return con.runProgram(programs::kStart.dosName);
}

}  // namespace poplab::experiment
