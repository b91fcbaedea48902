// The launcher menu, as it is drawn and as it answers keys.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/Console.h"
#include "launcher/LauncherMain.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/TestSupport.h"

using namespace poplab;
using console::VideoMode;
using platform::Outcome;
using test::asShown;
using test::rowText;

namespace {

// One menu session. The console is built on the host, so host must be declared, and thus
// constructed, before con. Keys and file errors are set on host before run, and the picture is
// read through fb afterwards.
struct Launcher {
  platform::HeadlessHost host;
  // The name turns up again in the error report, as "in module START".
  console::Console con{host, "START"};
  Outcome run() {
    return host.run(con, [&] { return launcher::launcherMain(con); });
  }
  // A reference into the console's screen, valid only as long as this Launcher lives.
  const host::Framebuffer& fb() const { return con.screen.framebuffer(); }
};

// Rows count from 1. Trailing blanks are dropped, so a blank row reads as an empty string.
std::string row(const host::Framebuffer& fb, int r) { return rowText(fb, VideoMode::Work, r); }
std::string shown(const char* utf8) { return asShown(VideoMode::Work, utf8); }

TEST(Launcher, FinishedMenuStandsFourteenPixelsHigher) {
  Launcher l;
  const Outcome out = l.run();
  ASSERT_EQ(out.kind, Outcome::Kind::Idle);
  const auto& fb = l.fb();
  // Index 0 is shown in the background colour, so here it looks the same as index 7; the checks
  // below compare indices and can tell the bare screen from the filled bar.
  EXPECT_EQ(fb.background, 7);
  // Two-tone frames: top and left white, right and bottom blue; the corners as the last line
  // through them left them.
  struct Frame {
    int left, top, right, bottom;
  };
  for (const Frame f : {Frame{32, 46, 600, 76}, Frame{210, 106, 350, 128}, Frame{210, 136, 350, 156}}) {
    // The top line is checked up to one pixel before the right edge and the bottom line from one
    // after the left, since those corners take the colour of the side lines: top right blue,
    // bottom left white.
    for (int x = f.left; x < f.right; ++x) EXPECT_EQ(fb.index(x, f.top), 15) << x << "," << f.top;
    for (int x = f.left + 1; x <= f.right; ++x) EXPECT_EQ(fb.index(x, f.bottom), 1) << x << "," << f.bottom;
    for (int y = f.top; y <= f.bottom; ++y) EXPECT_EQ(fb.index(f.left, y), 15) << f.left << "," << y;
    for (int y = f.top; y <= f.bottom; ++y) EXPECT_EQ(fb.index(f.right, y), 1) << f.right << "," << y;
    EXPECT_EQ(fb.index(f.left, f.bottom), 15);
    EXPECT_EQ(fb.index(f.right, f.top), 1);
  }
  // One pixel above and one below the title frame, which spans y 46 to 76, the screen is
  // untouched.
  EXPECT_EQ(fb.index(32, 45), 0);
  EXPECT_EQ(fb.index(32, 77), 0);
  // The bar's interior: colour 7 where no text stands.
  EXPECT_EQ(fb.index(40, 50), 7);
  EXPECT_EQ(fb.index(590, 74), 7);
  const std::string rows[25] = {
      "",
      "",
      "",
      "",
      std::string(7, ' ') + shown(" ЛАБОРАТОРНЫЕ РАБОТЫ ПО ИССЛЕДОВАНИЮ РОСТА ЧИСЛЕННОСТИ ПОПУЛЯЦИЙ"),
      "",
      "",
      "",
      std::string(29, ' ') + shown("1 - БАКТЕРИЙ"),
      "",
      std::string(29, ' ') + shown("2 - ДАФНИЙ"),
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      std::string(16, ' ') + shown("выберите работу нажатием на цифровую клавишу"),
      std::string(29, ' ') + shown("(0 - конец работы)"),
      "",
      std::string(55, ' ') + shown("КОМАНДА ПРОЕКТА 1999г."),
      "",
      ""};
  // A text row is 14 pixels high, so row r starts at y = (r - 1) * 14: the lines at y 46 and 76
  // fall into rows 4 and 6, those at 106, 128, 136 and 156 into rows 8, 10, 10 and 12. Rows 5, 9
  // and 11 are crossed by the side lines.
  for (int r = 1; r <= 25; ++r) {
    // Rows crossed by frame lines read as '?' where a line runs through a cell: compare the text
    // rows only, and inside the frames.
    if (r == 4 || r == 5 || r == 6 || r == 8 || r == 9 || r == 10 || r == 11 || r == 12) continue;
    EXPECT_EQ(row(fb, r), rows[r - 1]) << "row " << r;
  }
  EXPECT_EQ(test::textAt(fb, VideoMode::Work, 5, 8, 65),
            shown(" ЛАБОРАТОРНЫЕ РАБОТЫ ПО ИССЛЕДОВАНИЮ РОСТА ЧИСЛЕННОСТИ ПОПУЛЯЦИЙ "));
  // Column 28 starts at x = 27 * 8 = 216 and 16 cells end at 343, between the side lines at 210
  // and 350. Unlike row, textAt keeps the blanks at the end.
  EXPECT_EQ(test::textAt(fb, VideoMode::Work, 9, 28, 16), shown("  1 - БАКТЕРИЙ  "));  // inside its box
  EXPECT_EQ(test::textAt(fb, VideoMode::Work, 11, 28, 16), shown("  2 - ДАФНИЙ    "));
  // Title white, prompt blue.
  EXPECT_GT(test::countIndex(fb, 56, 56, 583, 69, 15), 200);
  EXPECT_EQ(test::countIndex(fb, 56, 56, 583, 69, 1), 0);
  // The prompt's 44 characters on row 20 from column 17: x 128 to 479, y 266 to 279. The bound of
  // 200 asks for enough blue pixels to be text, not for exact glyphs.
  EXPECT_GT(test::countIndex(fb, 128, 266, 479, 279, 1), 200);
  EXPECT_EQ(test::countIndex(fb, 0, 322, 639, 335, 0), 640 * 14);  // row 24: plain background
  EXPECT_EQ(l.con.screen.row(), 22);
  EXPECT_EQ(l.con.screen.column(), 1);
}

TEST(Launcher, DigitKeysDecideInTheOrderTyped) {
  struct Case {
    std::vector<std::string> keys;
    Outcome::Kind kind;
    std::string path;
  };
  // A key that means nothing to the menu is skipped, so x then 2 still starts ./fleapop. The first
  // digit that decides ends the menu. The last list holds ten keys, within the 15 the queue takes,
  // so none is lost before the menu sees it.
  const Case cases[] = {
      {{"2"}, Outcome::Kind::Replaced, "./fleapop"},
      {{"1"}, Outcome::Kind::Replaced, "./germpop"},
      {{"x", "2"}, Outcome::Kind::Replaced, "./fleapop"},
      {{"2", "1"}, Outcome::Kind::Replaced, "./fleapop"},
      {{"0"}, Outcome::Kind::Exited, ""},
      {{"3", "9", "a", " ", "\r", "\x1b", "!", std::string("\0\x3B", 2), std::string("\0\x48", 2), "\xA0"},
       Outcome::Kind::Idle,
       ""},
  };
  for (const auto& c : cases) {
    Launcher l;
    for (const auto& k : c.keys) l.host.keyAt(0, k);  // typed while the menu is drawn
    const Outcome out = l.run();
    EXPECT_EQ(out.kind, c.kind) << c.keys.front();
    EXPECT_EQ(out.path, c.path) << c.keys.front();
    if (c.kind == Outcome::Kind::Exited) {
      EXPECT_EQ(out.status, 0);
    }
    if (c.keys == std::vector<std::string>{"2", "1"}) {
      EXPECT_EQ(out.keys, std::vector<std::string>{"1"});  // not acted on: it goes along
    }
  }
}

TEST(Launcher, WritesNothingWhileItWaitsAndDrawsTheSameScreenEachStart) {
  Launcher first;
  for (int i = 0; i < 50; ++i) first.host.keyAt(1.0 + i, "x");
  std::size_t changesAtFirstPoll = 0;
  bool polled = false;
  // Only the first wait stores the count; anything drawn after it, for instance in answer to an x,
  // shows up as a difference at the end.
  first.host.onWait([&](double) {
    if (!polled) changesAtFirstPoll = first.host.framebufferChanges();
    polled = true;
  });
  ASSERT_EQ(first.run().kind, Outcome::Kind::Idle);
  EXPECT_EQ(first.host.framebufferChanges(), changesAtFirstPoll);
  Launcher again;
  // This key is handed over before the start instead of typed; being no menu digit, it must not
  // alter the picture.
  again.host.handOverKeys({"q"});
  ASSERT_EQ(again.run().kind, Outcome::Kind::Idle);
  EXPECT_EQ(first.fb().pixels, again.fb().pixels);
}

TEST(Launcher, MissingProgramGivesTheReportUnderTheMenu) {
  struct Case {
    int error;
    const char* message;
  };
  for (const Case c : {Case{ENOENT, "File not found"}, Case{EACCES, "Path/File access error"},
                       Case{EMFILE, "Too many files"}}) {
    Launcher l;
    // Choosing 1 now fails with this error instead of replacing the program.
    l.host.setFileError("./germpop", c.error);
    l.host.keyAt(1.0, "1");
    l.host.keyAt(1.1, "2");  // typed ahead of the report: dropped
    // On the menu this key would start ./fleapop; under the report it merely ends the program. The
    // end at 3.0 s shows that the press at 1.1 did not count.
    l.host.keyAt(3.0, "2");  // the one key it waits for
    const Outcome out = l.run();
    ASSERT_EQ(out.kind, Outcome::Kind::Exited) << c.message;
    EXPECT_EQ(out.status, 0);
    EXPECT_NEAR(out.at, 3.0, 1e-9);
    const auto& fb = l.fb();
    // Two scrolls: the prompt now on rows 18 and 19, the report on rows 21 and 23.
    EXPECT_EQ(row(fb, 18), std::string(16, ' ') + shown("выберите работу нажатием на цифровую клавишу"));
    const std::string expected = std::string(c.message) + " in module START    at address ";
    // The finished menu leaves the cursor on row 22; the report goes to rows 23 and 25, which the
    // two scrolls turn into 21 and 23. Only the beginning is compared, as the address follows.
    EXPECT_EQ(row(fb, 21).substr(0, expected.size()), expected);
    EXPECT_EQ(row(fb, 23), "Hit any key to return to system");
    EXPECT_EQ(row(fb, 24), "");
  }
}

}  // namespace
