// The text the console tells its host beside the pixels: what each screen shows when it appears,
// the memo line by line, each sample as it lands, the run's end; every line as the pixels read.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/TextGrid.h"
#include "launcher/LauncherMain.h"
#include "tests/ExperimentFlow.h"
#include "tests/TestSupport.h"

using namespace poplab;
using platform::Outcome;

namespace {

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool hasLetterOrDigit(const std::string& utf8) {
  for (const char b : cp866::fromUtf8(utf8))
    if (console::TextGrid::isLetterOrDigit(static_cast<unsigned char>(b))) return true;
  return false;
}

// Checks a told text against the screen as it stands: every line is read on some row, and a new
// screen's lines are exactly its rows that have a letter or digit, top to bottom.
void expectAsShown(const console::Screen& screen, const host::ScreenText& told, const std::string& what) {
  const auto mode = screen.mode();
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r) {
    const std::string row = test::readableRow(screen.framebuffer(), mode, r);
    if (hasLetterOrDigit(row)) rows.push_back(row);
  }
  ASSERT_FALSE(told.lines.empty()) << what;
  for (const std::string& line : told.lines) {
    const std::string shown = test::asShown(mode, line);
    bool found = false;
    for (const std::string& row : rows) found = found || row.find(shown) != std::string::npos;
    EXPECT_TRUE(found) << what << ": \"" << line << "\" is not on the screen";
  }
  if (told.newScreen) {
    std::vector<std::string> shown;
    for (const std::string& line : told.lines) shown.push_back(test::asShown(mode, line));
    EXPECT_EQ(shown, rows) << what;
  }
}

using Lines = std::vector<std::string>;

struct Expected {
  bool newScreen;
  std::string title;
  Lines lines;
};

void expectTold(const std::vector<platform::HeadlessHost::ToldText>& told,
                const std::vector<Expected>& expected, const std::string& what) {
  ASSERT_EQ(told.size(), expected.size()) << what;
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].text.newScreen, expected[i].newScreen) << what << " #" << i;
    EXPECT_EQ(told[i].text.title, expected[i].title) << what << " #" << i;
    EXPECT_EQ(told[i].text.lines, expected[i].lines) << what << " #" << i;
  }
}

TEST(ScreenText, TheLauncherTellsItsMenuOnceAndAReportLineByLine) {
  const std::string title = "ЛАБОРАТОРНЫЕ РАБОТЫ ПО ИССЛЕДОВАНИЮ РОСТА ЧИСЛЕННОСТИ ПОПУЛЯЦИЙ";
  const Expected menu{true,
                      title,
                      {title, "1 - БАКТЕРИЙ", "2 - ДАФНИЙ", "выберите работу нажатием на цифровую клавишу",
                       "(0 - конец работы)", "КОМАНДА ПРОЕКТА 1999г."}};
  struct Case {
    const char* name;
    int germpopError;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      {"menu", 0, {menu}},
      {"germpop missing",
       ENOENT,
       {menu,
        {false, "", {"File not found in module START    at address", "Hit any key to return to system"}}}},
  };
  for (const Case& c : cases) {
    platform::HeadlessHost host;
    console::Console con(host, "START");
    host.onText([&](const host::ScreenText& t) { expectAsShown(con.screen, t, c.name); });
    if (c.germpopError) {
      host.setFileError("./germpop", c.germpopError);
      host.keyAt(1.0, "1");
    }
    const Outcome out = host.run(con, [&] { return launcher::launcherMain(con); });
    ASSERT_EQ(out.kind, Outcome::Kind::Idle) << c.name;
    auto told = host.toldTexts();
    // The report's code location is the call site's: compare up to it.
    for (auto& t : told)
      for (auto& line : t.text.lines)
        if (const auto at = line.find(" at address"); at != std::string::npos) line.resize(at + 11);
    expectTold(told, c.expected, c.name);
  }
}

TEST(ScreenText, AnExperimentTellsTitleMemoLinesEverySampleAndTheEnd) {
  for (const auto* profile : {&experiment::daphniaProfile(), &experiment::microbeProfile()}) {
    test::ExperimentFlow flow(*profile);
    const std::string name = cp866::toUtf8(profile->heading);
    flow.throughMemo();
    // Two runs, then a key that ends the program (fleapop drops one key first).
    const bool extra = profile->extraKeyBeforeChoice;
    if (extra) flow.host.keyAt(89, "b");
    flow.host.keyAt(90, " ");
    if (extra) flow.host.keyAt(119, "b");
    flow.host.keyAt(120, "q");
    flow.host.onText([&](const host::ScreenText& t) { expectAsShown(flow.con.screen, t, name); });
    const Outcome out = flow.run();
    ASSERT_EQ(out.kind, Outcome::Kind::Replaced) << name;

    std::vector<Expected> expected{
        {true,
         "ЛАБОРАТОРНАЯ РАБОТА",
         {"ЛАБОРАТОРНАЯ РАБОТА", name, "(модельный эксперимент)", "КОМАНДА ПРОЕКТА", "1999г."}},
        {true, "ПАМЯТКА ПРОВОДЯЩЕМУ ЭКСПЕРИМЕНТ", {"ПАМЯТКА ПРОВОДЯЩЕМУ ЭКСПЕРИМЕНТ"}},
    };
    for (const std::string& line : profile->memoLines) {
      const std::string text = trimmed(cp866::toUtf8(line));
      if (hasLetterOrDigit(text)) expected.push_back({false, "", {text}});
    }
    // The samples' counts are checked against the pixels as each is told; here, their order.
    const auto& told = flow.host.toldTexts();
    std::size_t at = expected.size();
    for (int run = 1; run <= 2; ++run) {
      for (int n = 1; n <= 20; ++n) {
        ASSERT_LT(at, told.size()) << name;
        const Lines& lines = told[at].text.lines;
        ASSERT_FALSE(lines.empty()) << name;
        const std::string prefix = std::to_string(n) + " - ";
        EXPECT_EQ(lines.front().rfind(prefix, 0), 0u) << name << " run " << run << ": " << lines.front();
        Expected e{n == 1, "", {lines.front()}};
        if (n == 1) e.lines.push_back("0");  // the chart's origin label, on the last row
        expected.push_back(e);
        ++at;
      }
      expected.push_back({false,
                          "",
                          {"итог " + std::to_string(run) + " эксперимента",
                           "пробел - продолжение работы, другая клавиша - окончание"}});
      ++at;
    }
    expectTold(told, expected, name);
  }
}

}  // namespace
