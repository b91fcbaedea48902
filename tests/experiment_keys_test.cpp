// How the experiment programs answer keys, and what carries from one run to the next.
#include <gtest/gtest.h>
#include <malloc.h>

#include <map>
#include <random>

#include "experiment/Memo.h"
#include "experiment/SamplingRun.h"
#include "tests/ExperimentFlow.h"
#include "tests/TestSupport.h"

using namespace poplab;
using console::VideoMode;
using experiment::daphniaProfile;
using experiment::microbeProfile;
using platform::Outcome;
using test::asShown;
using test::ExperimentFlow;
using test::kAfterMemo;
using test::kOnTitle;
using test::textAt;

namespace {

constexpr double kRun = 20 * 18 * console::kTickSeconds;  // 20 one-second pauses

// The experiment number in the caption, 0 when no caption shows.
int captionNumber(const host::Framebuffer& fb) {
  for (int n = 1; n <= 20; ++n) {
    const std::string caption = "итог " + std::to_string(n) + " эксперимента";
    if (textAt(fb, VideoMode::Work, 25, 50, 19 + (n >= 10)) == asShown(VideoMode::Work, caption)) return n;
  }
  return 0;
}

bool chartShown(const host::Framebuffer& fb) { return fb.height == 350 && fb.index(16, 200) == 15; }

TEST(ExperimentKeys, TitleTakesKeysOneByOneUntilTheSpaceBar) {
  ExperimentFlow flow(daphniaProfile());
  for (const char* k : {"a", "b"}) flow.host.keyAt(0.5, k);  // during the calibration second
  flow.host.keyAt(0.5, std::string("\0\x3B", 2));
  flow.host.keyAt(0.5, " ");
  flow.host.keyAt(0.5, "c");  // after that space: waits for the end of the memo
  flow.host.keyAt(kAfterMemo, " ");
  const Outcome out = flow.run();
  ASSERT_EQ(out.kind, Outcome::Kind::Idle);
  // "c" ended the wait for any key; the space bar then started the run.
  EXPECT_TRUE(chartShown(flow.fb()));
  EXPECT_EQ(captionNumber(flow.fb()), 1);
}

TEST(ExperimentKeys, AfterTheMemoOneSpaceIsNotEnough) {
  ExperimentFlow flow(microbeProfile());
  flow.host.keyAt(kOnTitle, " ");
  flow.host.keyAt(kAfterMemo, " ");
  const Outcome out = flow.run();
  ASSERT_EQ(out.kind, Outcome::Kind::Idle);
  EXPECT_FALSE(chartShown(flow.fb()));
  EXPECT_NEAR(out.at, kAfterMemo, 1e-9);
}

TEST(ExperimentKeys, TwoSpacesDuringTheTypingStartTheFirstRunAtOnce) {
  ExperimentFlow flow(microbeProfile());
  flow.host.keyAt(kOnTitle, " ");
  flow.host.keyAt(10.0, " ");
  flow.host.keyAt(11.0, " ");
  double memoTyped = -1, runStarted = -1;
  flow.host.onWait([&](double now) {
    if (runStarted < 0 && chartShown(flow.fb())) runStarted = now;
    if (runStarted < 0) memoTyped = now;
  });
  const Outcome out = flow.run();
  ASSERT_EQ(out.kind, Outcome::Kind::Idle);
  EXPECT_EQ(captionNumber(flow.fb()), 1);
  EXPECT_GT(memoTyped, 30.0);  // the memo was typed to its end first
  EXPECT_NEAR(runStarted, memoTyped + 0.026, 0.002);
}

TEST(ExperimentKeys, DaphniaDropsTheFirstKeyAfterARunMicrobeDecidesAtOnce) {
  struct Case {
    const experiment::ExperimentProfile& (*profile)();
    std::vector<const char*> keysAfterRun;
    int runs;  // experiments run when it waits again
  };
  const Case cases[] = {
      {&daphniaProfile, {" "}, 1},
      {&daphniaProfile, {"q", " "}, 2},
      {&daphniaProfile, {" ", " "}, 2},
      {&microbeProfile, {" "}, 2},
  };
  for (const auto& c : cases) {
    ExperimentFlow flow(c.profile());
    flow.throughMemo();
    double t = kAfterMemo + 1 + kRun + 5;
    for (const char* k : c.keysAfterRun) flow.host.keyAt(t += 1, k);
    const Outcome out = flow.run();
    ASSERT_EQ(out.kind, Outcome::Kind::Idle);
    EXPECT_EQ(captionNumber(flow.fb()), c.runs) << c.keysAfterRun.size();
  }
}

TEST(ExperimentKeys, AnotherKeyHandsOverToTheLauncher) {
  struct Case {
    const experiment::ExperimentProfile& (*profile)();
    std::vector<std::string> keysAfterRun;
  };
  const Case cases[] = {
      {&microbeProfile, {"x"}},      {&microbeProfile, {std::string("\0\x3B", 2)}},  // F1
      {&microbeProfile, {"\r"}},     {&daphniaProfile, {" ", "x"}},
      {&daphniaProfile, {"x", "0"}},
  };
  for (const auto& c : cases) {
    ExperimentFlow flow(c.profile());
    flow.throughMemo();
    double t = kAfterMemo + 1 + kRun + 5;
    for (const auto& k : c.keysAfterRun) flow.host.keyAt(t += 1, k);
    flow.host.keyAt(t + 0.5, "2");  // typed before the launcher runs: it goes along
    flow.host.keyAt(t + 0.5, "1");
    const Outcome out = flow.run();
    ASSERT_EQ(out.kind, Outcome::Kind::Replaced);
    EXPECT_EQ(out.path, "./start");
    EXPECT_NEAR(out.at, t, 1e-9);
    EXPECT_TRUE(out.keys.empty());  // the hand-over comes at once
  }
}

TEST(ExperimentKeys, KeysWaitingAtTheHandOverGoAlong) {
  ExperimentFlow flow(microbeProfile());
  flow.throughMemo();
  // Pressed during the run: the first decides, the rest wait and go along to the launcher.
  for (const char* k : {"x", "2", "1"}) flow.host.keyAt(kAfterMemo + 5, k);
  const Outcome out = flow.run();
  ASSERT_EQ(out.kind, Outcome::Kind::Replaced);
  EXPECT_EQ(out.keys, (std::vector<std::string>{"2", "1"}));
}

TEST(ExperimentKeys, AKeyDuringARunCutsThatPauseShortAndStillDecides) {
  for (const char* key : {" ", "x"}) {
    ExperimentFlow flow(microbeProfile());
    flow.throughMemo();
    const double runStart = kAfterMemo + 1;
    flow.host.keyAt(runStart + 4.5, key);  // in the fifth sample's pause
    std::vector<double> sampleTimes;
    flow.host.onWait([&](double now) {
      if (chartShown(flow.fb()) && now >= runStart) sampleTimes.push_back(now);
    });
    const Outcome out = flow.run();
    const double pause = 18 * console::kTickSeconds;
    ASSERT_GE(sampleTimes.size(), 20u);
    // The fifth pause ended at the key; the others took their full second.
    EXPECT_NEAR(sampleTimes[5] - sampleTimes[4], runStart + 4.5 - sampleTimes[4], 1e-9);
    EXPECT_NEAR(sampleTimes[4] - sampleTimes[3], pause, 1e-9);
    EXPECT_NEAR(sampleTimes[6] - sampleTimes[5], pause, 1e-9);
    if (std::string(key) == " ") {
      EXPECT_EQ(out.kind, Outcome::Kind::Idle);  // the second run went on without another key
      EXPECT_EQ(captionNumber(flow.fb()), 2);
    } else {
      EXPECT_EQ(out.kind, Outcome::Kind::Replaced);
      EXPECT_NEAR(out.at, sampleTimes[19] + pause, 1e-6);
    }
  }
}

TEST(ExperimentKeys, ShiftAloneEndsAPauseButGivesNoKey) {
  ExperimentFlow flow(microbeProfile());
  flow.throughMemo();
  flow.host.modifierAt(kAfterMemo + 1 + 0.5);
  const Outcome out = flow.run();
  ASSERT_EQ(out.kind, Outcome::Kind::Idle);
  EXPECT_EQ(captionNumber(flow.fb()), 1);
  EXPECT_NEAR(out.at, kAfterMemo + 1 + kRun - (18 * console::kTickSeconds - 0.5), 1e-6);
}

TEST(Sampling, EveryRunStartsFromTheFirstBaseValueWhileTheRandomSequenceGoesOn) {
  ExperimentFlow flow(microbeProfile());
  flow.throughMemo();
  std::vector<std::vector<int>> runs;
  flow.host.keyAt(kAfterMemo + 1 + kRun + 5, " ");
  flow.host.keyAt(kAfterMemo + 1 + 2 * kRun + 10, " ");
  flow.host.onWait([&](double) {
    // At the wait for the deciding key the side table is complete.
    if (captionNumber(flow.fb()) == static_cast<int>(runs.size()) + 1)
      runs.push_back(test::sideTableCounts(flow.fb()));
  });
  ASSERT_EQ(flow.run().kind, Outcome::Kind::Idle);
  ASSERT_EQ(runs.size(), 3u);

  // The same program start again, up to the seeding: the same clock reading seeds the same
  // sequence, 60 draws of which make the three runs' perturbations.
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  experiment::SamplingRun probe(con, microbeProfile());
  host.run(con, [&] {
    experiment::calibratePace(con);
    con.seedRandom(static_cast<double>(con.clockSeconds()));
    return con.endProgram();
  });
  for (const auto& counts : runs) {
    ASSERT_EQ(counts.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
      std::int16_t value = microbeProfile().baseValues[i];
      probe.perturbValue(value);
      EXPECT_EQ(counts[i], value) << i;
    }
  }
  EXPECT_NE(runs[0], runs[1]);
}

TEST(Sampling, PerturbationsCoverMinus8To7EvenlyAndNever8) {
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  experiment::SamplingRun run(con, daphniaProfile());
  con.seedRandom(12345.67);
  std::map<int, int> seen;
  constexpr int kDraws = 320000;
  long sum = 0;
  for (int i = 0; i < kDraws; ++i) {
    std::int16_t v = 100;
    run.perturbValue(v);
    ++seen[v - 100];
    sum += v - 100;
  }
  ASSERT_EQ(seen.size(), 16u);
  EXPECT_EQ(seen.begin()->first, -8);
  EXPECT_EQ(seen.rbegin()->first, 7);
  for (const auto& [d, n] : seen) EXPECT_NEAR(n, kDraws / 16, kDraws / 16 / 20) << d;  // within 5%
  EXPECT_NEAR(static_cast<double>(sum) / kDraws, -0.5, 0.05);
}

TEST(Sampling, DaphniaCountsRoundDown) {
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  experiment::SamplingRun daphnia(con, daphniaProfile());
  experiment::SamplingRun microbe(con, microbeProfile());
  const std::pair<std::int16_t, std::int16_t> cases[] = {{22, 4}, {24, 4},   {25, 5},  {29, 5},
                                                         {30, 6}, {265, 53}, {267, 53}};
  for (const auto& [value, count] : cases) {
    EXPECT_EQ(daphnia.countOf(value), count) << value;
    EXPECT_EQ(microbe.countOf(value), value);
  }
}

// A long random stream of keys, modifiers and function keys through the whole program, many
// times over: it never crashes or hangs, and memory in use does not grow from run to run.
TEST(ExperimentKeys, RandomKeyStreamsNeverCrashHangOrGrowMemory) {
  std::mt19937 random(2026);
  const std::vector<std::string> keys = {
      " ", " ", " ", " ", "a", "0", "\r", "\x1b", std::string("\0\x3B", 2), std::string("\0\x48", 2), "\xA0"};
  [[maybe_unused]] std::size_t inUseAfterFirst = 0;
  for (int round = 0; round < 12; ++round) {
    for (const auto* profile : {&daphniaProfile(), &microbeProfile()}) {
      ExperimentFlow flow(*profile, 80000.0 + round * 500.0);
      double t = 0;
      for (int i = 0; i < 600; ++i) {
        t += std::uniform_real_distribution<double>(0.0, 1.2)(random);
        if (random() % 10 == 0)
          flow.host.modifierAt(t);
        else
          flow.host.keyAt(t, keys[random() % keys.size()]);
      }
      flow.host.setTimeLimit(t + 3600.0);
      const Outcome out = flow.run();
      EXPECT_TRUE(out.kind == Outcome::Kind::Replaced || out.kind == Outcome::Kind::Idle);
      EXPECT_LE(flow.con.keyboard.waitingKeys().size(), console::Keyboard::kCapacity);
    }
#if !defined(__SANITIZE_ADDRESS__)
    const std::size_t inUse = mallinfo2().uordblks;
    if (round == 0) inUseAfterFirst = inUse;
    EXPECT_LT(inUse, inUseAfterFirst + 64 * 1024) << round;
#endif
  }
}

}  // namespace
