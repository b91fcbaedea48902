// The user's folders as the desktop names them: a real home folder in /tmp with a real
// user-dirs.dirs, the environment set as the test needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/UserDirs.h"

namespace fs = std::filesystem;
using poplab::platform::cacheHome;
using poplab::platform::userDir;
using poplab::platform::userDirFromText;

namespace {

// Sets an environment variable (or unsets it, given nothing) and restores it when done.
class ScopedEnv {
 public:
  // The old value is copied into a string before the change, since setenv or unsetenv may
  // invalidate the pointer getenv returned.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, at the end of some other scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* name_;
  // Nothing here means the variable was not set, which differs from set but empty: the destructor
  // then unsets it.
  std::optional<std::string> old_;
};

class UserDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/poplab-home-XXXXXX";
    // mkdtemp writes the real name over the X's in place, so the pattern is a writable array and
    // home_ is taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    env_.emplace_back(std::make_unique<ScopedEnv>("HOME", home_));
    // Unset, so that the settings of whoever runs the tests cannot answer in place of the files
    // written under home_.
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", std::nullopt));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_PICTURES_DIR", std::nullopt));
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_DOCUMENTS_DIR", std::nullopt));
  }
  void TearDown() override {
    // The variables go back before the folder is removed, so HOME does not name a deleted folder.
    // Each guard holds a different variable, so the order among them does not matter.
    env_.clear();
    fs::remove_all(home_);
  }
  // Replaces any earlier user-dirs.dirs. The stream is a temporary, closed at the end of its
  // statement, so the text is on disk before userDir reads it.
  void writeUserDirs(const std::string& text, const std::string& config = "") {
    const std::string folder = config.empty() ? home_ + "/.config" : config;
    fs::create_directories(folder);
    std::ofstream(folder + "/user-dirs.dirs") << text;
  }

  std::string home_;
  // Held by pointer because a ScopedEnv can be neither copied nor moved, which a growing vector
  // would need.
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

// userDir takes the bare key, here PICTURES for XDG_PICTURES_DIR, and the English folder name to
// fall back on. The Russian folders are not created, so a folder named in the file is returned
// without having to exist.
TEST_F(UserDirsTest, RussianDesktopNamesItsPicturesFolderInUserDirs) {
  // As xdg-user-dirs-update writes it under a Russian locale.
  writeUserDirs(
      "# This file is written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Изображения\"\n");
  fs::create_directory(home_ + "/Pictures");  // an English folder left over must not win
  EXPECT_EQ(userDir("PICTURES", "Pictures"), home_ + "/Изображения");
  EXPECT_EQ(userDir("DOCUMENTS", "Documents"), home_ + "/Документы");
}

TEST_F(UserDirsTest, EnvironmentComesFirst) {
  writeUserDirs("XDG_PICTURES_DIR=\"$HOME/Изображения\"\n");
  // This guard ends with the test body, before TearDown, so it puts back the fixture's unset state
  // and the fixture then restores the original.
  ScopedEnv pictures("XDG_PICTURES_DIR", "/srv/shots");
  EXPECT_EQ(userDir("PICTURES", "Pictures"), "/srv/shots");
}

TEST_F(UserDirsTest, ConfigFolderFromTheEnvironment) {
  // No .config folder is made in this test, so the answer can come only through XDG_CONFIG_HOME.
  const std::string config = home_ + "/elsewhere";
  writeUserDirs("XDG_PICTURES_DIR=\"/media/school/картинки\"\n", config);
  ScopedEnv configHome("XDG_CONFIG_HOME", config);
  EXPECT_EQ(userDir("PICTURES", "Pictures"), "/media/school/картинки");
}

TEST_F(UserDirsTest, RelativeConfigFolderIsIgnored) {
  writeUserDirs("XDG_PICTURES_DIR=\"$HOME/Изображения\"\n");
  ScopedEnv configHome("XDG_CONFIG_HOME", "elsewhere");
  EXPECT_EQ(userDir("PICTURES", "Pictures"), home_ + "/Изображения");
}

TEST_F(UserDirsTest, WithoutAUsableLineTheEnglishFolderIfItExistsElseHome) {
  // The value lacks its quotes, so the line does not count. Unlike a named folder, the English one
  // must exist to be chosen: home is the answer until Pictures is created, and a missing file then
  // gives the same result as a useless one.
  writeUserDirs("XDG_PICTURES_DIR=Изображения\n");
  EXPECT_EQ(userDir("PICTURES", "Pictures"), home_);
  fs::create_directory(home_ + "/Pictures");
  EXPECT_EQ(userDir("PICTURES", "Pictures"), home_ + "/Pictures");
  fs::remove(home_ + "/.config/user-dirs.dirs");
  EXPECT_EQ(userDir("PICTURES", "Pictures"), home_ + "/Pictures");
}

TEST_F(UserDirsTest, ARelativeOrOptionLikeFolderInTheEnvironmentIsIgnored) {
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n");
  // None of these values begins with a slash, and the tilde is not expanded. A rejected value
  // leads on to user-dirs.dirs, not straight to the English folder.
  for (const char* value : {"Документы", "-x", "https://example.org/x", "~/Документы"}) {
    ScopedEnv documents("XDG_DOCUMENTS_DIR", value);
    EXPECT_EQ(userDir("DOCUMENTS", "Documents"), home_ + "/Документы") << value;
  }
}

// A FIFO (or a device) where the file should be is passed over at once: opening it to read
// would wait for a writer for ever.
TEST_F(UserDirsTest, AFifoAtUserDirsIsPassedOverWithoutWaiting) {
  fs::create_directories(home_ + "/.config");
  const std::string fifo = home_ + "/.config/user-dirs.dirs";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(home_ + "/Documents");
  // The explicit async policy matters: a deferred call would run only inside get(), where no time
  // limit applies.
  auto found = std::async(std::launch::async, [] { return userDir("DOCUMENTS", "Documents"); });
  if (found.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Let the stuck reader go (a writer opens and closes the FIFO), then fail.
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // The non-blocking open for writing cannot hang the test: it fails at once if no reader has
    // the FIFO open. If it succeeds, the close gives the reader its end-of-file, so get() below
    // can return.
    if (fd >= 0) close(fd);
    ADD_FAILURE() << "reading user-dirs.dirs waits on a FIFO";
  }
  EXPECT_EQ(found.get(), home_ + "/Documents");
}

// The fallback must be a directory; a mere check that the path exists would return this plain
// file.
TEST_F(UserDirsTest, AFolderNamedThatIsNoFolderIsNoFallback) {
  std::ofstream(home_ + "/Pictures") << "a file\n";
  EXPECT_EQ(userDir("PICTURES", "Pictures"), home_);
}

// The parser gets the text and the home folder as arguments, so these cases need neither files nor
// environment. $HOME counts only as a whole path component, which is why "$HOMEWORK" gives
// nothing, and a backslash before a quote keeps that quote in the name.
TEST(UserDirsText, LinesAsXdgUserDirsReadsThem) {
  const std::string home = "/home/ученик";
  struct Case {
    const char* text;
    // Nothing means no usable line for the key. That differs from "$HOME/", which is a valid
    // answer: home itself, without the final slash.
    std::optional<std::string> expected;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Изображения\"\n", "/home/ученик/Изображения"},
      {"XDG_PICTURES_DIR=\"/srv/картинки\"", "/srv/картинки"},  // no final newline
      {"  \tXDG_PICTURES_DIR = \"$HOME/Снимки\"  # comment\n", "/home/ученик/Снимки"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ученик"},  // a folder turned off
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/ученик/My \"Shots\""},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ученик/b"},  // last counts
      // Relative and malformed lines are ignored, an earlier good line stands.
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"Изображения\"\n", "/home/ученик/a"},
      {"XDG_PICTURES_DIR=\"Изображения\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/Изображения\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/Изображения\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOMEWORK\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"~/Изображения\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"\"\n", std::nullopt},
      {"XDG_PICTURES_DIR\n", std::nullopt},
      {"# XDG_PICTURES_DIR=\"$HOME/Изображения\"\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"$HOME/Изображения\"\n", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(userDirFromText(c.text, "PICTURES", home), c.expected) << c.text;
}

TEST_F(UserDirsTest, CacheFolderFromTheEnvironmentIfAbsoluteElseInHome) {
  const struct {
    std::optional<std::string> variable;
    std::string expected;
  } cases[] = {
      {std::nullopt, home_ + "/.cache"}, {"/var/tmp/pupil", "/var/tmp/pupil"}, {"cache", home_ + "/.cache"}};
  for (const auto& c : cases) {
    // Made anew for each case, so the variable is back to its original state before the next value
    // is set.
    ScopedEnv cacheHomeVariable("XDG_CACHE_HOME", c.variable);
    EXPECT_EQ(cacheHome(), c.expected) << c.variable.value_or("(unset)");
  }
}

}  // namespace
