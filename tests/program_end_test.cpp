// How a whole program ends, as every host's main runs it: by its own routine, or from outside
// through its host's wait (the window closed, a signal); either way what it held is destroyed on
// the way out, so the journal of its runs is finished without any help from the host, and
// before the next program is started.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/ProgramEnd.h"
#include "lab/RunProgram.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/ExperimentFlow.h"

using namespace poplab;
using platform::Outcome;
using test::kAfterMemo;
using test::kOnTitle;

namespace {

// A journal that says when it was closed: after how many changes of the picture.
struct Closing {
  std::vector<std::array<std::int16_t, 20>> runs;
  bool closed = false;
  std::size_t closedAfterChanges = 0;
};

struct WatchedJournal final : experiment::RunJournal {
  WatchedJournal(Closing& c, const platform::HeadlessHost& h) : closing(c), host(h) {}
  ~WatchedJournal() override {
    closing.closed = true;
    closing.closedAfterChanges = host.framebufferChanges();
  }
  void keep(const std::array<std::int16_t, 20>& counts) override { closing.runs.push_back(counts); }
  Closing& closing;
  const platform::HeadlessHost& host;
};

struct WholeGermpop {
  WholeGermpop() {
    host.keyAt(kOnTitle, " ");
    host.keyAt(kAfterMemo, "a");
    host.keyAt(kAfterMemo + 1, " ");  // the first run: about 20 s
  }
  Outcome run() {
    return host.runProgram([&] {
      return lab::run(programs::kGermpop, con, [&](journal::Experiment) {
        opened = true;
        return std::make_unique<WatchedJournal>(closing, host);
      });
    });
  }
  platform::HeadlessHost host;
  console::Console con{host, "GERMPOP1"};
  Closing closing;
  bool opened = false;
};

TEST(ProgramEnd, AnEndFromOutsideInTheSecondRunUnwindsAndClosesTheJournalWithTheFirstRun) {
  WholeGermpop g;
  g.host.keyAt(kAfterMemo + 30, " ");  // another run
  bool thrown = false;
  g.host.onWait([&](double now) {
    if (now > kAfterMemo + 40 && !thrown) {
      thrown = true;
      throw host::ProgramEnd{143, std::nullopt};
    }
  });
  const Outcome out = g.run();
  EXPECT_EQ(out.kind, Outcome::Kind::Exited);
  EXPECT_EQ(out.status, 143);
  EXPECT_TRUE(g.opened);
  EXPECT_TRUE(g.closing.closed);
  EXPECT_EQ(g.closing.runs.size(), 1u);
}

TEST(ProgramEnd, TheJournalIsClosedBeforeTheHandOverIsTried) {
  WholeGermpop g;
  g.host.keyAt(kAfterMemo + 30, "q");       // back to the launcher
  g.host.setExecError("./start", ENOEXEC);  // refused: the report follows
  g.host.keyAt(kAfterMemo + 40, "b");       // its answer
  const Outcome out = g.run();
  EXPECT_EQ(out.kind, Outcome::Kind::Exited);
  EXPECT_EQ(out.status, 255);
  ASSERT_TRUE(g.closing.closed);
  EXPECT_EQ(g.closing.runs.size(), 1u);
  // The report was drawn after the journal had been closed.
  EXPECT_LT(g.closing.closedAfterChanges, g.host.framebufferChanges());
}

TEST(ProgramEnd, AHandOverTheSystemAcceptsEndsTheProgramWithTheWaitingKeys) {
  WholeGermpop g;
  g.host.keyAt(kAfterMemo + 30, "q");
  const Outcome out = g.run();
  EXPECT_EQ(out.kind, Outcome::Kind::Replaced);
  EXPECT_EQ(out.path, "./start");
  EXPECT_TRUE(g.closing.closed);
}

}  // namespace
