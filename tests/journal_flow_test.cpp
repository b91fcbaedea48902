// The journal seen from the experiment programs on the headless host: a finished run is kept
// with exactly the counts its side table shows, at the moment its 20th dot is drawn; a run cut
// short is not; and keeping runs changes no pixel of the programs' screens.
#include <gtest/gtest.h>

#include "platform/headless/MemoryJournal.h"
#include "tests/ExperimentFlow.h"
#include "tests/TestSupport.h"

using namespace poplab;
using experiment::daphniaProfile;
using experiment::microbeProfile;
using platform::MemoryJournal;
using platform::Outcome;
using test::ExperimentFlow;
using test::kAfterMemo;

namespace {

struct ProfileCase {
  const char* name;
  const experiment::ExperimentProfile& (*profile)();
  journal::Experiment experiment;
};
const ProfileCase kProfiles[] = {
    {"daphnia", &daphniaProfile, journal::Experiment::Daphnia},
    {"microbe", &microbeProfile, journal::Experiment::Microbes},
};

struct JournalledFlow : ExperimentFlow {
  explicit JournalledFlow(const ProfileCase& c)
      : ExperimentFlow(c.profile()), journal(c.experiment, [this] { return stampAt(host.now()); }) {}
  Outcome run() {
    return host.run(con, [&] { return experiment::experimentMain(con, profile, &journal); });
  }
  static journal::Stamp stampAt(double t) {
    const int s = 10 * 3600 + static_cast<int>(t);
    return {2026, 9, 1, s / 3600, s / 60 % 60, s % 60};
  }
  MemoryJournal journal;
};

// FNV-1a of what the screen shows.
std::uint64_t pictureHash(const host::Framebuffer& fb) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  mix(fb.background);
  mix(static_cast<std::uint8_t>(fb.height));
  for (int i = 0; i < fb.height * 640; ++i) mix(fb.pixels[static_cast<std::size_t>(i)]);
  return h;
}

std::vector<int> countsOf(const journal::Run& run) { return {run.counts.begin(), run.counts.end()}; }

TEST(JournalFlow, EachFinishedRunIsKeptWithTheCountsItsTableShows) {
  for (const auto& c : kProfiles) {
    JournalledFlow flow(c);
    flow.throughMemo();
    // Three runs; the screen's table is read as each run ends, before the next key.
    std::vector<std::vector<int>> shown;
    double next = kAfterMemo + 1 + 25;
    for (int k = 0; k < 3; ++k, next += 25) {
      if (c.experiment == journal::Experiment::Daphnia) flow.host.keyAt(next - 0.5, "x");
      flow.host.keyAt(next, k < 2 ? " " : "q");
    }
    std::size_t seen = 0;
    flow.host.onWait([&](double) {
      if (flow.journal.runs().size() > seen) {
        ++seen;
        shown.push_back(test::sideTableCounts(flow.fb()));
      }
    });
    const Outcome out = flow.run();
    EXPECT_EQ(out.kind, Outcome::Kind::Replaced) << c.name;
    ASSERT_EQ(flow.journal.runs().size(), 3u) << c.name;
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(countsOf(flow.journal.runs()[k]), shown[k]) << c.name << " run " << k;
      EXPECT_EQ(shown[k].size(), 20u);
    }
    // Runs of one program differ by their perturbations only.
    EXPECT_NE(shown[0], shown[1]);
    // Stamped as the 20th dot was drawn: 19 pauses of about a second after the run began.
    const journal::Stamp at = flow.journal.runs()[0].at;
    const double since = at.hour * 3600 + at.minute * 60 + at.second - 10 * 3600 - (kAfterMemo + 1);
    EXPECT_GE(since, 18) << c.name;
    EXPECT_LE(since, 19) << c.name;
  }
}

TEST(JournalFlow, ARunCutShortIsNotKeptAndOneEndedInItsLastPauseIs) {
  for (const auto& c : kProfiles) {
    const struct {
      double endAfterRunStart;
      std::size_t kept;
    } cases[] = {{5.0, 0}, {18.5, 0}, {19.5, 1}};
    for (const auto& e : cases) {
      JournalledFlow flow(c);
      flow.throughMemo();
      flow.host.setTimeLimit(kAfterMemo + 1 + e.endAfterRunStart);
      const Outcome out = flow.run();
      EXPECT_EQ(out.kind, Outcome::Kind::TimeLimit) << c.name;
      EXPECT_EQ(flow.journal.runs().size(), e.kept) << c.name << " ended at " << e.endAfterRunStart;
    }
  }
}

TEST(JournalFlow, KeepingRunsChangesNoPixelOfTheScreens) {
  for (const auto& c : kProfiles) {
    // The same program twice from the same time of day: with and without a journal, every
    // framebuffer change shows the same picture.
    std::vector<std::uint64_t> pictures[2];
    for (int withJournal = 0; withJournal < 2; ++withJournal) {
      JournalledFlow flow(c);
      flow.throughMemo();
      flow.host.keyAt(kAfterMemo + 30, " ");
      flow.host.keyAt(kAfterMemo + 30.5, " ");
      flow.host.keyAt(kAfterMemo + 60, "q");
      flow.host.keyAt(kAfterMemo + 60.5, "q");
      flow.host.onWait([&](double) { pictures[withJournal].push_back(pictureHash(flow.fb())); });
      if (withJournal) {
        flow.run();
        EXPECT_EQ(flow.journal.runs().size(), c.experiment == journal::Experiment::Daphnia ? 2u : 3u);
      } else {
        flow.ExperimentFlow::run();
      }
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size()) << c.name;
    EXPECT_TRUE(pictures[0] == pictures[1]) << c.name;
  }
}

}  // namespace
