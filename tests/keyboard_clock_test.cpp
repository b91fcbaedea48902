/*
 * Runs a console on a headless host whose clock is virtual, so key timing, pauses and clock
 * readings can be checked to fractions of a millisecond. Key presses are scheduled on the host by
 * time; host.run then executes the lambda, and keys that fall due collect in the console's
 * keyboard queue. Bodies that poll forever are ended from the host's side, the others finish
 * through endProgram. Keys are scheduled before the run, since the body starts at time 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "console/Console.h"
#include "platform/headless/HeadlessHost.h"

using namespace poplab;
using platform::Outcome;

namespace {

constexpr double kTick = console::kTickSeconds;

TEST(Keyboard, KeysWaitInOrderAndAFullQueueDropsTheRest) {
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  for (int i = 0; i < 20; ++i) host.keyAt(0, std::string(1, static_cast<char>('a' + i)));
  // The length is given because a plain C string would end at the leading zero byte and leave an
  // empty key.
  host.keyAt(0, std::string("\0\x3B", 2));  // F1: dropped too, the queue is full
  std::vector<std::string> got;
  const Outcome out = host.run([&] {
    for (;;) {
      const std::string key = con.keyboard.pollKey();
      if (key.empty()) continue;
      got.push_back(key);
    }
  });
  EXPECT_EQ(out.kind, Outcome::Kind::Idle);
  // Of the 20 letters a to t the first 15 fit, so o is the last one kept: a full queue refuses
  // newcomers and leaves the oldest alone.
  ASSERT_EQ(got.size(), 15u);
  EXPECT_EQ(got.front(), "a");
  EXPECT_EQ(got.back(), "o");
}

TEST(Keyboard, PollReturnsEmptyAtOnceAndTwoByteTextsForKeysWithoutCharacter) {
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  host.keyAt(5.0, std::string("\0\x48", 2));
  host.modifierAt(6.0);
  host.keyAt(7.0, " ");
  std::vector<std::string> got;
  int empties = 0;
  host.run([&] {
    for (;;) {
      const std::string key = con.keyboard.pollKey();
      if (key.empty())
        ++empties;
      else
        got.push_back(key);
    }
  });
  EXPECT_EQ(got, (std::vector<std::string>{std::string("\0\x48", 2), " "}));
  EXPECT_GE(empties, 1);  // the modifier alone gives no key
}

TEST(Clock, MovesInTicksToTheHundredthAndRestartsAtMidnight) {
  struct Case {
    double timeOfDay;
    double after;  // virtual seconds of waiting before the reading
    float expected;
  };
  // Readings are rounded to the hundredth, not cut: tick 18 at 0.98877 s gives 0.99. The midnight
  // case reads at about 86400.04 s, less than one tick into the new day, hence 0.
  const Case cases[] = {
      {0.0, 0.0, 0.0f},         // one reading costs 1 ms: still tick 0
      {0.0, 0.06, 0.05f},       // tick 1: 0.0549 s
      {0.0, 1.0, 0.99f},        // tick 18: 0.98877 s
      {3600.0, 0.0, 3599.98f},  // tick 65543 begins at 3599.9786 s
      {86399.99, 0.05, 0.0f},   // past midnight: 0 again
  };
  for (const auto& c : cases) {
    platform::HeadlessHost host(c.timeOfDay);
    console::Console con(host, "TEST");
    float got = -1;
    host.run(con, [&] {
      host.wait(c.after, false);
      got = con.clockSeconds();
      return con.endProgram();
    });
    EXPECT_FLOAT_EQ(got, c.expected) << c.timeOfDay << " + " << c.after;
  }
}

TEST(Sleep, LastsEighteenTicksOrUntilAKeyGoesDown) {
  struct Case {
    const char* what;
    std::function<void(platform::HeadlessHost&)> script;
    double ends;
    std::vector<std::string> waitingAfter;
  };
  // One second asked for becomes 18 whole ticks, about 0.989 s. A press during the pause cuts it
  // short; a key queued beforehand neither ends it nor is taken out. Shift ends it but queues
  // nothing.
  const Case cases[] = {
      {"no key", [](auto&) {}, 18 * kTick, {}},
      {"key during the pause", [](auto& h) { h.keyAt(0.3, "x"); }, 0.3, {"x"}},
      {"Shift alone", [](auto& h) { h.modifierAt(0.5); }, 0.5, {}},
      {"key waiting before", [](auto& h) { h.keyAt(0.0, "y"); }, 18 * kTick, {"y"}},
      {"key after the pause", [](auto& h) { h.keyAt(1.5, "z"); }, 18 * kTick, {}},
  };
  for (const auto& c : cases) {
    platform::HeadlessHost host;
    console::Console con(host, "TEST");
    c.script(host);
    double ended = -1;
    std::vector<std::string> waiting;
    host.run(con, [&] {
      con.sleepSeconds(1);
      ended = host.now();
      // Taken inside the program, right after the pause, so the key due at 1.5 s cannot be in the
      // list yet.
      waiting = con.keyboard.waitingKeys();
      return con.endProgram();
    });
    EXPECT_NEAR(ended, c.ends, 1e-9) << c.what;
    EXPECT_EQ(waiting, c.waitingAfter) << c.what;
  }
}

TEST(Sleep, AHeldKeyEndsEveryPauseAtTheRepeatRate) {
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  // The presses reach to 2.117 s, well past the fifth pause, which ends at 0.5 + 4 * 0.033 = 0.632
  // s. None is read, so earlier ones are still queued when a new one ends the next pause.
  for (int i = 0; i < 50; ++i) host.keyAt(0.5 + i * 0.033, "a");
  std::vector<double> ends;
  host.run(con, [&] {
    for (int i = 0; i < 5; ++i) {
      con.sleepSeconds(1);
      ends.push_back(host.now());
    }
    return con.endProgram();
  });
  ASSERT_EQ(ends.size(), 5u);
  EXPECT_NEAR(ends[0], 0.5, 1e-9);
  for (std::size_t i = 1; i < ends.size(); ++i) EXPECT_NEAR(ends[i] - ends[i - 1], 0.033, 1e-9);
}

TEST(Random, SameSeedSameSequenceWithinZeroToOne) {
  platform::HeadlessHost host;
  console::Console a(host, "A");
  platform::HeadlessHost host2;
  console::Console b(host2, "B");
  a.seedRandom(36000.5);
  b.seedRandom(36000.5);
  bool differs = false;
  // Draws alternate between two consoles, so the sequences agree only if neither generator
  // disturbs the other. ASSERT stops at the first bad draw instead of reporting thousands.
  for (int i = 0; i < 100000; ++i) {
    const float r = a.randomUnit();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    ASSERT_EQ(r, b.randomUnit());
  }
  b.seedRandom(36000.55);
  // Ten draws are compared because a single pair could agree by chance.
  for (int i = 0; i < 10; ++i) differs |= a.randomUnit() != b.randomUnit();
  EXPECT_TRUE(differs);
}

TEST(Pace, CountedPassesTakeTimeInProportion) {
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  host.keyAt(0.0001, "k");  // not read and does not cut the pause
  host.run(con, [&] {
    con.countPaceUnits(0);
    EXPECT_EQ(host.now(), 0.0);
    // 696 units come to about 0.026 s, some 37 microseconds each; the key due at 0.0001 s falls
    // inside this count.
    con.countPaceUnits(2 * 348);
    EXPECT_NEAR(host.now(), 2 * 348 * console::kPaceUnitSeconds, 1e-12);
    EXPECT_NEAR(host.now(), 0.026, 0.001);  // about 25 ms a character
    return con.endProgram();
  });
  EXPECT_EQ(con.keyboard.waitingKeys(), std::vector<std::string>{"k"});
}

}  // namespace
