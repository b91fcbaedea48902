/*
 * Draws the menu once, then polls the keyboard until a digit picks what comes next. The drawing
 * order matters, because printing on row 24 scrolls the picture already there.
 */
#include "launcher/LauncherMain.h"

#include "console/Cp866.h"
#include "programs/Programs.h"

namespace poplab::launcher {

using console::Point;

namespace {

// A rectangle drawn top, right, bottom, left, each line from where the last one ended: top
// and left white, right and bottom blue.
void twoToneFrame(console::Screen& screen, Point topLeft, Point bottomRight) {
  // Only this first line names both ends; the others go on from the current point, so the four
  // calls must keep their order.
  screen.drawLine(topLeft, {bottomRight.x, topLeft.y}, 15);
  screen.drawLineTo(bottomRight, 1);
  screen.drawLineTo({topLeft.x, bottomRight.y}, 1);
  screen.drawLineTo(topLeft, 15);
}

void printAt(console::Screen& screen, std::int16_t row, std::int16_t column, const std::string& text) {
  screen.locate(row, column);
  screen.printText(text, true);
}

}  // namespace

host::ProgramEnd launcherMain(console::Console& con) {
  static const std::string title =
      cp866::fromUtf8(" ЛАБОРАТОРНЫЕ РАБОТЫ ПО ИССЛЕДОВАНИЮ РОСТА ЧИСЛЕННОСТИ ПОПУЛЯЦИЙ ");
  static const std::string microbes = cp866::fromUtf8("1 - БАКТЕРИЙ");
  static const std::string daphnia = cp866::fromUtf8("2 - ДАФНИЙ");
  static const std::string credit = cp866::fromUtf8("КОМАНДА ПРОЕКТА 1999г.");
  static const std::string choose = cp866::fromUtf8("выберите работу нажатием на цифровую клавишу");
  static const std::string toEnd = cp866::fromUtf8("(0 - конец работы)");

  auto& screen = con.screen;
  screen.setMode(console::VideoMode::Work);
  screen.setColor(15, 7);
  twoToneFrame(screen, {32, 60}, {600, 90});
  screen.fillBox({33, 61}, {599, 89}, 7);
  // Text rows count from 1 and are 14 pixels high: row 6 covers y 70 to 83, inside the frame from
  // 60 to 90.
  printAt(screen, 6, 8, title);
  twoToneFrame(screen, {210, 120}, {350, 142});
  twoToneFrame(screen, {210, 150}, {350, 170});
  printAt(screen, 10, 30, microbes);
  printAt(screen, 12, 30, daphnia);
  // Its line end falls on row 24: everything so far scrolls 14 pixels up.
  printAt(screen, 24, 56, credit);
  // Printed after the scroll, so these two lines stay on the rows given; drawn earlier they would
  // move up with the rest.
  screen.setColor(1);
  printAt(screen, 20, 17, choose);
  printAt(screen, 21, 30, toEnd);

  for (;;) {
    // Any other answer is ignored and the keyboard is asked again.
    const std::string key = con.keyboard.pollKey();
    if (key == "0") return con.endProgram();
    if (key == "1") return con.runProgram(programs::kGermpop.dosName);
    if (key == "2") return con.runProgram(programs::kFleapop.dosName);
  }
}

}  // namespace poplab::launcher
