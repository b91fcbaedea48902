// What the experiment programs show: the title, the memo as typed, the chart after a run.
#include <gtest/gtest.h>

#include "console/Glyphs.h"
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
using test::rowText;
using test::textAt;

namespace {

struct ProfileCase {
  const char* name;
  const experiment::ExperimentProfile& (*profile)();
  const char* heading;
  int headingColumn;
};
const ProfileCase kProfiles[] = {
    {"daphnia", &daphniaProfile, "ИЗУЧЕНИЕ РОСТА ПОПУЛЯЦИИ ДАФНИЙ", 24},
    {"microbe", &microbeProfile, "ИЗУЧЕНИЕ РОСТА ПОПУЛЯЦИИ БАКТЕРИЙ", 23},
};

TEST(TitleScreen, ShowsTheTitleTextsInBlueOnGreyAndWaitsForTheSpaceBar) {
  for (const auto& c : kProfiles) {
    ExperimentFlow flow(c.profile());
    const Outcome out = flow.run();
    EXPECT_EQ(out.kind, Outcome::Kind::Idle) << c.name;
    EXPECT_NEAR(out.at, 1.05, 0.06) << c.name;  // after the calibration second
    const auto& fb = flow.fb();
    ASSERT_EQ(fb.height, 200);
    EXPECT_EQ(fb.background, 7);
    const VideoMode m = VideoMode::Title;
    const std::string dots(80, '.');
    const std::pair<int, std::string> rows[] = {
        {1, dots},
        {5, std::string(28, ' ') + asShown(m, "ЛАБОРАТОРНАЯ РАБОТА")},
        {9, std::string(static_cast<std::size_t>(c.headingColumn - 1), ' ') + asShown(m, c.heading)},
        {10, std::string(27, ' ') + asShown(m, "(модельный эксперимент)")},
        {22, std::string(31, ' ') + asShown(m, "КОМАНДА ПРОЕКТА")},
        {23, std::string(69, ' ') + asShown(m, "1999г.")},
        {25, dots},
    };
    for (int row = 1; row <= 25; ++row) {
      std::string expected;
      for (const auto& [r, text] : rows)
        if (r == row) expected = text;
      EXPECT_EQ(rowText(fb, m, row), expected) << c.name << " row " << row;
    }
    EXPECT_EQ(test::countIndex(fb, 0, 0, 639, 199, 1) + test::countIndex(fb, 0, 0, 639, 199, 0), 640 * 200);
    EXPECT_EQ(c.profile().headingColumn, (80 - static_cast<int>(c.profile().heading.size())) / 2);
  }
}

TEST(Memo, HeadingAtOnceThenEveryLineTypedWhereItBelongs) {
  for (const auto& c : kProfiles) {
    ExperimentFlow flow(c.profile());
    flow.host.keyAt(test::kOnTitle, " ");
    // Every wait in work mode: the typing pauses, then the wait for a key.
    std::string firstRow2, firstRow5;
    std::vector<double> waits;
    flow.host.onWait([&](double now) {
      if (flow.con.screen.mode() != VideoMode::Work) return;
      if (waits.empty()) {
        firstRow2 = rowText(flow.fb(), VideoMode::Work, 2);
        firstRow5 = rowText(flow.fb(), VideoMode::Work, 5);
      }
      waits.push_back(now);
    });
    const Outcome out = flow.run();
    ASSERT_EQ(out.kind, Outcome::Kind::Idle) << c.name;
    ASSERT_GE(waits.size(), 3u);
    const int pauses = static_cast<int>(waits.size()) - 1;
    const double firstPause = waits.front(), lastPause = waits[waits.size() - 2];
    const auto& fb = flow.fb();
    const VideoMode m = VideoMode::Work;
    // The heading is whole before the first character is typed; the first pause follows the first
    // character (a blank: nothing shows yet).
    EXPECT_EQ(firstRow2, std::string(23, ' ') + asShown(m, " ПАМЯТКА ПРОВОДЯЩЕМУ ЭКСПЕРИМЕНТ")) << c.name;
    EXPECT_EQ(firstRow5, "") << c.name;
    int characters = 0;
    for (int k = 0; k < 19; ++k) {
      const std::string& line = c.profile().memoLines[static_cast<std::size_t>(k)];
      characters += static_cast<int>(line.size());
      const int row = 5 + k;
      // Every cell from column 5 holds the line's character, and nothing stands after it: a lost
      // or added blank shifts the rest of the line.
      EXPECT_EQ(textAt(fb, m, row, 1, 80),
                "    " + asShown(m, cp866::toUtf8(line)) + std::string(76 - line.size(), ' '))
          << c.name << " row " << row;
    }
    for (const int row : {1, 3, 4, 24, 25}) EXPECT_EQ(rowText(fb, m, row), "") << c.name << " row " << row;
    // One pause a character, trailing blanks included, all of the same length.
    EXPECT_EQ(pauses, characters) << c.name;
    const double pause = (lastPause - firstPause) / (characters - 1);
    EXPECT_NEAR(pause, 0.026, 0.002) << c.name;
    EXPECT_NEAR(out.at - lastPause, pause, 1e-9) << c.name;
  }
}

TEST(Memo, CalibrationCountsReadingsOfJustOverOneSecond) {
  struct Case {
    double timeOfDay;
    const char* what;
  };
  // Midnight within the second must not make it wait for the clock to come round again.
  for (const Case c : {Case{36000.0, "morning"}, Case{86399.5, "midnight"}, Case{86399.999, "last tick"}}) {
    platform::HeadlessHost host(c.timeOfDay);
    console::Console con(host, "TEST");
    std::int64_t pace = -1;
    host.run(con, [&] {
      pace = experiment::calibratePace(con);
      return con.endProgram();
    });
    // Just over one second of clock readings; the day's last tick is a short one.
    EXPECT_GE(host.now(), 0.95) << c.what;
    EXPECT_LT(host.now(), 1.1) << c.what;
    EXPECT_NEAR(static_cast<double>(pace), host.now() / host::kClockReadSeconds / 3, 1.0) << c.what;
  }
}

TEST(Memo, PaceCountZeroTypesWithoutPause) {
  platform::HeadlessHost host;
  console::Console con(host, "TEST");
  con.screen.setColor(1, 7);
  host.run(con, [&] {
    experiment::showMemo(con, daphniaProfile(), 0);
    return con.endProgram();
  });
  EXPECT_EQ(host.now(), 0.0);
  EXPECT_EQ(
      rowText(con.screen.framebuffer(), VideoMode::Work, 23),
      "    " + asShown(VideoMode::Work, "Одно деление по вертикали - 3 особи. По горизонтали - 1 сутки"));
}

// The chart after one run of each program.
TEST(Chart, AxesTicksFrameLabelDotsAndSideTable) {
  for (const auto& c : kProfiles) {
    ExperimentFlow flow(c.profile());
    flow.throughMemo();
    const Outcome out = flow.run();
    ASSERT_EQ(out.kind, Outcome::Kind::Idle) << c.name;
    const auto& fb = flow.fb();
    ASSERT_EQ(fb.height, 350);
    auto white = [&](int x, int y) { return fb.index(x, y) == 15; };
    // Axes and arrowheads.
    for (int y = 50; y <= 330; ++y) EXPECT_TRUE(white(16, y)) << y;
    for (int x = 16; x <= 550; ++x) EXPECT_TRUE(white(x, 330)) << x;
    for (int i = 0; i <= 4; ++i) {
      EXPECT_TRUE(white(16 + i, 50 + i));
      EXPECT_TRUE(white(16 - i, 50 + i));
    }
    for (const auto& [x, y] :
         {std::pair{547, 328}, {548, 329}, {549, 329}, {548, 331}, {549, 331}, {547, 332}})
      EXPECT_TRUE(white(x, y)) << x << "," << y;
    // 21 ticks under the axis, 19 beside it.
    int below = 0, beside = 0;
    for (int x = 20; x < 560; ++x) below += white(x, 332);
    for (int y = 56; y < 340; ++y) beside += white(14, y);  // below the arrowhead
    EXPECT_EQ(below, 21 + 1) << c.name;                     // the arrowhead's lower end is on row 332 too
    EXPECT_EQ(beside, 19) << c.name;
    for (int x = 36; x <= 536; x += 25) EXPECT_TRUE(white(x, 328) && white(x, 332)) << x;
    for (int y = 60; y <= 330; y += 15) EXPECT_TRUE(white(14, y) && white(18, y)) << y;
    // The frame: bottom edge at y 348 (but under the caption's cells, written later), the last
    // pixel row light grey.
    for (int x = 0; x < 640; ++x) {
      EXPECT_TRUE(white(x, 0)) << x;
      EXPECT_EQ(white(x, 348), x < 392 || x > 543) << x;
      if (x < 392 || x > 543) {
        EXPECT_EQ(fb.shown(x, 349), 7) << x;  // letters of the caption reach down to it
      }
    }
    for (int y = 0; y <= 348; ++y) EXPECT_TRUE(white(0, y) && white(639, y)) << y;
    // The origin label: the digit 0 in column 2 of row 25, under the frame's bottom edge.
    const std::uint8_t* zero = glyphs::kCell8x14[static_cast<unsigned char>('0')];
    for (int dy = 0; dy < 14; ++dy) {
      const int y = 336 + dy;
      if (y == 348) continue;
      for (int dx = 0; dx < 8; ++dx)
        EXPECT_EQ(fb.index(8 + dx, y), (zero[dy] & (0x80 >> dx)) ? 1 : 0) << dx << "," << dy;
    }
    // 20 dots, each where its count puts it, and none over the 21st tick.
    const auto counts = test::sideTableCounts(fb);
    ASSERT_EQ(counts.size(), 20u) << c.name;
    for (int n = 1; n <= 20; ++n) {
      const int count = counts[static_cast<std::size_t>(n - 1)];
      const int base = c.profile().baseValues[static_cast<std::size_t>(n - 1)];
      const int div = c.profile().countDivisor;
      EXPECT_GE(count, (base - 8) / div) << n;
      EXPECT_LE(count, (base + 7) / div) << n;
      EXPECT_TRUE(test::dotAt(fb, 36 + 25 * (n - 1), 330 - div * count)) << c.name << " sample " << n;
    }
    // Between the prompt and the caption, left of the side table, only the dots are blue.
    EXPECT_EQ(test::countIndex(fb, 1, 28, 551, 335, 1), 20 * 27) << c.name;
    // Caption and prompt.
    EXPECT_EQ(textAt(fb, VideoMode::Work, 25, 50, 19), asShown(VideoMode::Work, "итог 1 эксперимента"));
    EXPECT_EQ(textAt(fb, VideoMode::Work, 2, 2, 78),  // inside the frame's edges
              "   " + asShown(VideoMode::Work, "пробел - продолжение работы, другая клавиша - окончание") +
                  std::string(20, ' '));
  }
}

TEST(Chart, CaptionOfTheTenthExperimentMovesItsLastWordOneColumn) {
  ExperimentFlow flow(microbeProfile());
  flow.throughMemo();
  for (int i = 1; i <= 9; ++i) flow.host.keyAt(test::kAfterMemo + 1 + 30.0 * i, " ");
  const Outcome out = flow.run();
  ASSERT_EQ(out.kind, Outcome::Kind::Idle);
  EXPECT_EQ(textAt(flow.fb(), VideoMode::Work, 25, 50, 20), asShown(VideoMode::Work, "итог 10 эксперимента"));
  EXPECT_EQ(textAt(flow.fb(), VideoMode::Work, 25, 58, 1), asShown(VideoMode::Work, "э"));
}

TEST(Chart, SideTableLinesAndDotHeightsAtTheEdges) {
  struct Case {
    const experiment::ExperimentProfile& (*profile)();
    std::int16_t sample;
    std::int16_t value;
    const char* line;  // from column 70
    int y;             // the dot's centre
  };
  const Case cases[] = {
      {&daphniaProfile, 1, 30, " 1 - 6 ", 300},     {&daphniaProfile, 1, 29, " 1 - 5 ", 305},
      {&daphniaProfile, 12, 267, " 12 - 53 ", 65},  {&daphniaProfile, 20, 22, " 20 - 4 ", 310},
      {&microbeProfile, 20, 267, " 20 - 267 ", 63}, {&microbeProfile, 1, 22, " 1 - 22 ", 308},
  };
  for (const auto& c : cases) {
    platform::HeadlessHost host;
    console::Console con(host, "TEST");
    experiment::ExperimentProfile profile = c.profile();
    profile.baseValues.fill(c.value);
    // Bases chosen so that, with a known seed, every sample comes out at the wanted value.
    experiment::SamplingRun probe(con, profile);
    con.seedRandom(1.0);
    for (auto& base : profile.baseValues) {
      std::int16_t d = 0;
      probe.perturbValue(d);
      base = static_cast<std::int16_t>(c.value - d);
    }
    con.seedRandom(1.0);
    con.screen.setColor(1, 7);
    experiment::SamplingRun run(con, profile);
    host.run(con, [&] {
      run.run();
      return con.endProgram();
    });
    const auto& fb = con.screen.framebuffer();
    const std::string line = c.line;
    EXPECT_EQ(textAt(fb, VideoMode::Work, c.sample + 3, 70, static_cast<int>(line.size())), line);
    // Column 80 is never written: only the frame's right edge shows there.
    const int y0 = (c.sample + 2) * 14;
    EXPECT_EQ(test::countIndex(fb, 632, y0, 638, y0 + 13, 7), 7 * 14) << line;
    EXPECT_TRUE(test::dotAt(fb, 36 + 25 * (c.sample - 1), c.y)) << line;
    EXPECT_EQ(run.readPosition(), 20);
    EXPECT_EQ(con.screen.row(), 24);  // after the last line, nothing scrolled
    EXPECT_EQ(con.screen.column(), 1);
  }
}

// A second run without a rewind between finds the twenty base values used up: it takes them from
// the first again and draws what a rewound run draws.
TEST(Chart, ASecondRunWithoutRewindTakesTheBaseValuesAgain) {
  for (const auto& c : kProfiles) {
    auto chartOfSecondRun = [&](bool rewind) {
      platform::HeadlessHost host;
      console::Console con(host, "TEST");
      con.screen.setMode(VideoMode::Work);
      con.screen.setColor(1, 7);
      con.seedRandom(2.0);
      experiment::SamplingRun run(con, c.profile());
      host.run(con, [&] {
        run.run();
        if (rewind) run.rewind();
        run.run();
        return con.endProgram();
      });
      EXPECT_EQ(run.readPosition(), 20) << c.name;
      return con.screen.framebuffer().pixels;
    };
    EXPECT_TRUE(chartOfSecondRun(false) == chartOfSecondRun(true)) << c.name;
  }
}

}  // namespace
