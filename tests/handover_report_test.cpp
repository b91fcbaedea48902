/*
 * Runs console programs on a headless host and checks how each one ends: replaced by another
 * program, exited with status zero, or exited after a failure report on the screen. A test first
 * schedules keys and file errors on the host, then host.run executes the body and returns an
 * Outcome with the ending and its virtual time. The screen is read after the run, so it shows the
 * final state, with the scrolling already done.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "console/Console.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/TestSupport.h"

using namespace poplab;
using console::VideoMode;
using platform::Outcome;
using test::rowText;

namespace {

TEST(RunProgram, HandsOverToTheFileInTheCurrentFolderWithTheWaitingKeys) {
  platform::HeadlessHost host;
  console::Console con(host, "START");
  host.keyAt(0, "x");
  host.keyAt(0, "1");
  const Outcome out = host.run(con, [&] {
    con.sleepSeconds(1);  // the keys arrive meanwhile
    return con.runProgram("fleapop.exe");
  });
  EXPECT_EQ(out.kind, Outcome::Kind::Replaced);
  // The name is given with ".exe" but comes out without it and with "./" in front, which is why
  // the failure tests below set their error on "./germpop".
  EXPECT_EQ(out.path, "./fleapop");
  EXPECT_EQ(out.keys, (std::vector<std::string>{"x", "1"}));
}

TEST(RunProgram, EndProgramEndsWithStatusZero) {
  platform::HeadlessHost host;
  console::Console con(host, "START");
  const Outcome out = host.run(con, [&] { return con.endProgram(); });
  EXPECT_EQ(out.kind, Outcome::Kind::Exited);
  EXPECT_EQ(out.status, 0);
}

TEST(RunProgram, KeysHandedOverArriveFirstAndMalformedOnesAreIgnored) {
  platform::HeadlessHost host;
  // The explicit lengths keep the zero bytes, which would otherwise end the string. A key is one
  // byte, or a zero followed by a nonzero scan code, so "", "abc" and the double zero are dropped.
  host.handOverKeys({"2", "", "abc", std::string("\0\0", 2), std::string("\0\x3B", 2)});
  console::Console con(host, "START");
  EXPECT_EQ(con.keyboard.pollKey(), "2");
  EXPECT_EQ(con.keyboard.pollKey(), std::string("\0\x3B", 2));
  EXPECT_TRUE(con.keyboard.waitingKeys().empty());
}

TEST(FailureReport, WritesTheReportFromTheCursorThenTakesOneNewKey) {
  struct Case {
    int error;
    const char* module;
    // The module name is padded to eight characters: START gets three blanks before the usual one,
    // FLEAPOP1 none.
    const char* message;
  };
  // Six error codes share three messages, two codes to each.
  const Case cases[] = {
      {ENOENT, "START", "File not found in module START    at address "},
      {ENOTDIR, "FLEAPOP1", "File not found in module FLEAPOP1 at address "},
      {EACCES, "GERMPOP1", "Path/File access error in module GERMPOP1 at address "},
      {EPERM, "START", "Path/File access error in module START    at address "},
      {EMFILE, "START", "Too many files in module START    at address "},
      {ENFILE, "START", "Too many files in module START    at address "},
  };
  for (const auto& c : cases) {
    platform::HeadlessHost host;
    console::Console con(host, c.module);
    host.setFileError("./germpop", c.error);
    host.keyAt(0.1, "a");  // typed ahead, during the short pause: dropped
    host.keyAt(5.0, "b");  // the key that ends it
    host.keyAt(6.0, "c");
    const Outcome out = host.run(con, [&] {
      con.screen.locate(22, 1);
      return con.runProgram("germpop.exe");
    });
    EXPECT_EQ(out.kind, Outcome::Kind::Exited) << c.message;
    // A failed start still ends with status 0; only the screen tells of it.
    EXPECT_EQ(out.status, 0);
    EXPECT_NEAR(out.at, 5.0, 1e-9);       // the report waited for "b", not "a"
    EXPECT_EQ(host.pendingEvents(), 1u);  // "c" was never read
    const auto& fb = con.screen.framebuffer();
    // Line end, the message on row 23, two line ends (row 24 reached: one scroll), the prompt on
    // row 24 and after the key a line end that scrolls once more.
    const std::string message = rowText(fb, VideoMode::Work, 21);
    EXPECT_EQ(message.substr(0, std::strlen(c.message)), c.message);
    EXPECT_TRUE(
        std::regex_match(message.substr(std::strlen(c.message)), std::regex("[0-9A-F]{4}:[0-9A-F]{4}")))
        << message;
    // Two scrolls lift the message from row 23 to row 21 and one lifts the prompt from 24 to 23,
    // so row 22 stays blank between them.
    EXPECT_EQ(rowText(fb, VideoMode::Work, 22), "");
    EXPECT_EQ(rowText(fb, VideoMode::Work, 23), "Hit any key to return to system");
    EXPECT_EQ(rowText(fb, VideoMode::Work, 24), "");
    EXPECT_EQ(con.screen.row(), 24);
  }
}

// The address in the report stands for the call that failed: the same each time that call
// fails, another for another call.
TEST(FailureReport, TheAddressShownNamesTheCallThatFailed) {
  // Takes a plain function pointer so that the very same call can be repeated on a fresh host and
  // console.
  auto addressShown = [](host::ProgramEnd (*call)(console::Console&)) {
    platform::HeadlessHost host;
    console::Console con(host, "START");
    host.setFileError("./germpop", ENOENT);
    host.keyAt(1.0, "b");
    host.run(con, [&] {
      con.screen.locate(22, 1);
      return call(con);
    });
    std::smatch m;
    const std::string message = rowText(con.screen.framebuffer(), VideoMode::Work, 21);
    // Without a match the whole row is returned, so the size check below fails and prints what was
    // on the screen.
    return std::regex_search(message, m, std::regex("at address ([0-9A-F]{4}:[0-9A-F]{4})$")) ? m[1].str()
                                                                                              : message;
  };
  host::ProgramEnd (*const first)(console::Console&) = [](console::Console& c) {
    return c.runProgram("germpop.exe");
  };
  // The text matches the first lambda on purpose: only the place of the call differs. Sharing one
  // lambda would make the last check fail.
  host::ProgramEnd (*const second)(console::Console&) = [](console::Console& c) {
    return c.runProgram("germpop.exe");
  };
  const std::string address = addressShown(first);
  EXPECT_EQ(address.size(), 9u) << address;
  EXPECT_EQ(addressShown(first), address);
  EXPECT_NE(addressShown(second), address);
}

}  // namespace
