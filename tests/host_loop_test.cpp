// The hosts' shared loop, run on the headless host: the same code the window and the page run.
#include <gtest/gtest.h>

#include <vector>

#include "console/Console.h"
#include "experiment/ExperimentProfile.h"
#include "experiment/Memo.h"
#include "platform/headless/HeadlessHost.h"

using namespace poplab;
using platform::HeadlessHost;
using platform::Outcome;

namespace {

// Runs `count` waits of `seconds` one after another; the virtual time at which each ended.
std::vector<double> waitsInARow(HeadlessHost& host, int count, double seconds) {
  console::Console con(host, "TEST");
  std::vector<double> ends;
  host.run(con, [&] {
    for (int i = 0; i < count; ++i) {
      host.wait(seconds, false);
      ends.push_back(host.now());
    }
    return con.endProgram();
  });
  return ends;
}

TEST(HostLoop, ALittleLatenessIsMadeUpByTheNextWait) {
  // A 25 ms typing pause a hundred times: late timers do not make the line slower.
  for (const double lateness : {0.0, 0.001, 0.004, 0.02}) {
    HeadlessHost host;
    host.setWakeLateness(lateness);
    const auto ends = waitsInARow(host, 100, 0.025);
    ASSERT_EQ(ends.size(), 100u);
    EXPECT_NEAR(ends.back(), 2.5 + lateness, 1e-9) << lateness;
  }
}

TEST(HostLoop, AWakeUpFarTooLateStartsTheScheduleAgainFromNow) {
  struct Case {
    double stall;
    double lastEnd;  // when the 100th wait ends
  };
  // A stall within the small lateness is made up; a longer one is not: the waits after it
  // keep their own length instead of ending at once to catch up.
  for (const Case c : {Case{0.1, 2.5}, Case{0.25, 2.5}, Case{0.3, 2.8}, Case{10.0, 12.5}}) {
    HeadlessHost host;
    host.stallAt(1.0, c.stall);
    const auto ends = waitsInARow(host, 100, 0.025);
    ASSERT_EQ(ends.size(), 100u);
    EXPECT_NEAR(ends.back(), c.lastEnd, 1e-6) << c.stall;
    if (c.stall > 0.25) {
      for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_GE(ends[i] - ends[i - 1], 0.025 - 1e-9) << c.stall << " wait " << i;
    }
  }
}

TEST(HostLoop, TheMemoKeepsItsPaceAfterAStall) {
  // The memo after ten seconds with the process stopped: no burst of characters, the same pace.
  auto typingTimes = [](double stall) {
    HeadlessHost host;
    console::Console con(host, "TEST");
    if (stall > 0) host.stallAt(5.0, stall);
    std::vector<double> times;
    std::size_t seen = 0;
    host.onWait([&](double now) {
      if (host.framebufferChanges() != seen) {
        seen = host.framebufferChanges();
        times.push_back(now);
      }
    });
    host.run(con, [&] {
      experiment::showMemo(con, experiment::daphniaProfile(), 333);
      return con.endProgram();
    });
    return times;
  };
  const auto steady = typingTimes(0);
  const auto stalled = typingTimes(10.0);
  ASSERT_GT(steady.size(), 300u);
  ASSERT_EQ(stalled.size(), steady.size());
  // What follows the stall is typed at the steady pace, ten seconds later.
  std::size_t after = 0;
  while (after < stalled.size() && stalled[after] < 15.0) ++after;
  ASSERT_LT(after + 50, stalled.size());
  int within100ms = 0;
  for (std::size_t i = after; i < stalled.size() && stalled[i] < stalled[after] + 0.1; ++i) ++within100ms;
  EXPECT_LE(within100ms, 5);
  EXPECT_NEAR(stalled.back() - steady.back(), 10.0, 0.1);
}

TEST(HostLoop, AKeyEndsAWaitAtOnceAndADeadlineEndsItOnTime) {
  HeadlessHost host;
  console::Console con(host, "TEST");
  host.keyAt(0.5, "a");
  std::vector<std::pair<bool, double>> got;
  host.run(con, [&] {
    for (int i = 0; i < 2; ++i) {  // ended by the key; then the key is queued, not new
      const bool byKey = host.wait(1.0, true);
      got.emplace_back(byKey, host.now());
    }
    return con.endProgram();
  });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].first);
  EXPECT_DOUBLE_EQ(got[0].second, 0.5);
  EXPECT_FALSE(got[1].first);
  EXPECT_DOUBLE_EQ(got[1].second, 1.5);
  EXPECT_EQ(con.keyboard.pollKey(), "a");
}

}  // namespace
