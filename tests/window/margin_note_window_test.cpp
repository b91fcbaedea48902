// In fullscreen the window's title is out of sight: a run kept in the journal is said in the
// black margin beside the picture for a few seconds, and the picture itself does not change.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "experiment/ExperimentProfile.h"
#include "programs/Programs.h"
#include "tests/HeadlessScreens.h"
#include "tests/window/Desktop.h"

using namespace poplab;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::Xvfb;

namespace {

// How many pixels of the columns [from, to) are not black.
long litPixels(const platform::RgbImage& image, int from, int to) {
  long lit = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = from; x < to; ++x) lit += image.at(x, y) != 0;
  return lit;
}

long differingColumns(const platform::RgbImage& a, const platform::RgbImage& b, int from, int to) {
  long differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = from; x < to; ++x) differ += a.at(x, y) != b.at(x, y);
  return differ;
}

TEST(MarginNote, InFullscreenTheRunKeptIsSaidBesideThePictureForAFewSeconds) {
  Xvfb x(true, 1920, 1080);
  LabFolder lab({"germpop"});
  Desktop desk(x, lab);
  Program germpop(x, lab, "germpop", {}, {"XDG_DOCUMENTS_DIR=" + lab.path() + "/docs"});
  const std::string w = desk.waitForWindow("germpop");
  ASSERT_FALSE(w.empty()) << germpop.stderrText();
  ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessTitle(experiment::microbeProfile()), 10));
  desk.key(w, {"F11"});
  ASSERT_EQ(desk.waitForSize(w, 1920, 1080).width, 1920);
  desk.key(w, {"space"});
  ASSERT_TRUE(desk.waitForScreen(w, wintest::headlessMemo(experiment::microbeProfile()), 120));
  desk.key(w, {"F1", "space"});
  desk.key(w, std::vector<std::string>(30, "Shift_L"), 60);
  ASSERT_EQ(desk.waitForTitle(w, "опыт записан", 30).rfind("опыт записан в журнал", 0), 0u);

  // The picture is 1440 x 1080 in the middle: margins of 240 on either side.
  const int left = 240, right = 1680;
  const platform::RgbImage during = desk.grab(w);
  ASSERT_EQ(during.width, 1920);
  EXPECT_GT(litPixels(during, right, 1920), 200);  // the words to the right of the picture
  EXPECT_EQ(litPixels(during, 0, left), 0);
  // The title comes back, the words go; the end-of-run screen stood still meanwhile.
  EXPECT_EQ(desk.waitForTitle(w, std::string(programs::kGermpop.title), 10),
            std::string(programs::kGermpop.title));
  ASSERT_TRUE(desk.waitForChange(w, during, 5));
  const platform::RgbImage after = desk.grab(w);
  EXPECT_EQ(litPixels(after, right, 1920), 0);
  EXPECT_EQ(differingColumns(during, after, left, right), 0);  // the picture, pixel for pixel
  EXPECT_EQ(litPixels(after, 0, left), 0);
  kill(germpop.pid(), SIGTERM);
  EXPECT_EQ(germpop.waitForExit(10), 143);
}

}  // namespace
