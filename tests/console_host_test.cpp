// The console on top of its host: the clock (the time of day read once at start and counted on
// by the monotonic clock, so that the wall clock's steps and stops bend nothing a program
// times), and the report of a program file the system refuses to run.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/Console.h"
#include "experiment/Memo.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/ExperimentFlow.h"
#include "tests/TestSupport.h"

using namespace poplab;
using platform::HeadlessHost;
using platform::Outcome;

namespace {

enum class Wall { Steady, StepBack, StepOn, DaylightFallBack, Stands };

void setWall(HeadlessHost& host, Wall wall) {
  switch (wall) {
    case Wall::Steady:
      break;
    case Wall::StepBack:
      host.stepWallClockAt(0.5, -1.0);
      break;
    case Wall::StepOn:
      host.stepWallClockAt(0.5, 7.0);
      break;
    case Wall::DaylightFallBack:
      host.stepWallClockAt(0.3, -3600.0);
      break;
    case Wall::Stands:
      host.standWallClock();
      break;
  }
}

TEST(ConsoleClock, TheWallClockStepsOrStandsAndTheCalibrationStaysTheSame) {
  for (const Wall wall : {Wall::Steady, Wall::StepBack, Wall::StepOn, Wall::DaylightFallBack, Wall::Stands}) {
    HeadlessHost host;
    setWall(host, wall);
    console::Console con(host, "TEST");
    std::int64_t pace = -1;
    host.run(con, [&] {
      pace = experiment::calibratePace(con);
      return con.endProgram();
    });
    // Just over a second of readings, a third of them counted: the 25 ms typing pause.
    EXPECT_GE(host.now(), 0.95) << static_cast<int>(wall);
    EXPECT_LT(host.now(), 1.1) << static_cast<int>(wall);
    EXPECT_NEAR(static_cast<double>(pace), 333.0, 20.0) << static_cast<int>(wall);
  }
}

TEST(ConsoleClock, CountsOnFromTheStartAndWrapsAtMidnight) {
  HeadlessHost host(86399.0);
  host.standWallClock();
  console::Console con(host, "TEST");
  std::vector<float> got;
  host.run(con, [&] {
    got.push_back(con.clockSeconds());
    host.wait(0.5, false);
    got.push_back(con.clockSeconds());
    host.wait(1.0, false);
    got.push_back(con.clockSeconds());
    return con.endProgram();
  });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NEAR(got[0], 86399.0f, 0.06f);
  EXPECT_NEAR(got[1], 86399.5f, 0.06f);
  EXPECT_LT(got[2], 1.0f);  // past midnight, in spite of a clock that stood at 23:59:59
}

TEST(ConsoleClock, AStandingWallClockDoesNotHoldTheTitleScreen) {
  test::ExperimentFlow flow(experiment::daphniaProfile());
  flow.host.standWallClock();
  flow.throughMemo();
  const Outcome out = flow.run();
  // Through the title, the memo and a whole run: waiting after it for the deciding key.
  EXPECT_EQ(out.kind, Outcome::Kind::Idle);
  EXPECT_GT(out.at, test::kAfterMemo + 19.0);
  EXPECT_EQ(flow.fb().height, 350);
}

}  // namespace

namespace {

TEST(ExecFailure, TheRefusalIsWrittenOnTheScreenThenOneKeyEndsWithStatus255) {
  struct Case {
    int error;
    const char* code;
    const char* text;
  };
  for (const Case c : {Case{ENOEXEC, "run-time error R6006", "- bad format on exec"},
                       Case{ENOENT, "run-time error R6006", "- bad format on exec"},
                       Case{ENOMEM, "run-time error R6005", "- not enough memory on exec"},
                       Case{E2BIG, "run-time error R6007", "- bad environment on exec"}}) {
    HeadlessHost host;
    console::Console con(host, "TEST");
    host.setExecError("./germpop", c.error);
    host.keyAt(0.1, "x");  // typed during the short pause: dropped
    host.keyAt(2.0, "y");
    con.screen.setMode(console::VideoMode::Work);
    con.screen.locate(3, 1);
    const Outcome out = host.run(con, [&] { return con.runProgram("germpop.exe"); });
    EXPECT_EQ(out.kind, Outcome::Kind::Exited) << c.code;
    EXPECT_EQ(out.status, 255) << c.code;
    EXPECT_DOUBLE_EQ(out.at, 2.0) << c.code;
    const auto& fb = con.screen.framebuffer();
    EXPECT_EQ(test::rowText(fb, console::VideoMode::Work, 4).substr(0, 20), c.code) << c.code;
    EXPECT_EQ(test::rowText(fb, console::VideoMode::Work, 5).substr(0, std::string(c.text).size()), c.text);
  }
}

}  // namespace
