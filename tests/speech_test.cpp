// The screen's text spoken: what of it is said, when the desktop asks for it, and a real
// speech-dispatcher saying it (its voice writes to a file).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SpeechServer.h"
#include "host/ScreenText.h"
#include "platform/speech/ScreenReaderSetting.h"
#include "platform/speech/Speaker.h"
#include "platform/speech/SpokenText.h"

namespace poplab {
namespace {

using platform::Speaker;
using platform::spokenText;
using test::SpeechServer;

TEST(Speech, SaysTheWordsOfTheLinesNotTheirFrames) {
  const struct {
    std::vector<std::string> lines;
    std::string said;
  } cases[] = {
      {{"ПАМЯТКА", "Дафнии живут в воде."}, "ПАМЯТКА\nДафнии живут в воде."},
      {{"╔══════╗", "║ 1 - Дафнии ║", "╚══════╝"}, "1 - Дафнии"},
      {{"День 5:  12", "▒▒▒▒ ■ ∙∙∙"}, "День 5: 12"},
      {{"───", "   ", "-- : --"}, ""},
      {{"Нажмите любую клавишу..."}, "Нажмите любую клавишу..."},
      {{"a═b"}, "a b"},
      {{"Вы будете наблюдать за ростом в но-", "вое место обитания."},
       "Вы будете наблюдать за ростом в новое место обитания."},
      {{"1 - БАКТЕРИЙ", "2 - ДАФНИЙ"}, "1 - БАКТЕРИЙ\n2 - ДАФНИЙ"},
      {{"итог 5-", "6"}, "итог 5-\n6"},
  };
  for (const auto& c : cases) EXPECT_EQ(spokenText(c.lines), c.said) << c.lines.front();
}

// The setting read as the desktop keeps it, in a child process with its own environment (GLib
// reads the folders once per process).
class ScreenReaderSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/poplab-gsettings-XXXXXX";
    folder_ = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Exits 1 if the screen reader is on, else 0.
  [[noreturn]] void readWith(const std::string& keyfile, bool schemaInstalled,
                             const char* backend = "keyfile") {
    setenv("GSETTINGS_BACKEND", backend, 1);
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    std::filesystem::create_directories(folder_ + "/glib-2.0/settings");
    std::ofstream(folder_ + "/glib-2.0/settings/keyfile") << keyfile;
    unsetenv("GSETTINGS_SCHEMA_DIR");
    if (!schemaInstalled) setenv("XDG_DATA_DIRS", folder_.c_str(), 1);
    std::_Exit(platform::screenReaderOn() ? 1 : 0);
  }
  std::string folder_;
};

TEST_F(ScreenReaderSetting, IsReadFromTheDesktopsSettings) {
  ASSERT_TRUE(
      std::filesystem::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.a11y.applications.gschema.xml"))
      << "gsettings-desktop-schemas is not installed: tools/setup.sh test";
  const std::string on = "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=true\n";
  const std::string off = "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=false\n";
  EXPECT_EXIT(readWith(on, true), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(readWith(off, true), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(readWith("", true), ::testing::ExitedWithCode(0), "");
  // Another desktop, or none: no such schema, and no failure either.
  EXPECT_EXIT(readWith(on, false), ::testing::ExitedWithCode(0), "");
}

// GLib's complaints never reach the terminal: dconf's where the home folder is read-only, GIO's
// without a settings store.
TEST_F(ScreenReaderSetting, SaysNothingOnStderr) {
  const auto quietly = [this](const char* backend) {
    setenv("HOME", folder_.c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder_ + "/read-only/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ + "/read-only/run").c_str(), 1);
    std::filesystem::create_directories(folder_ + "/read-only");
    std::filesystem::create_directories(folder_ + "/glib-2.0/settings");
    std::filesystem::permissions(folder_ + "/read-only",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The superuser writes anywhere: the folder is then another user's.
    if (geteuid() == 0 && (chmod(folder_.c_str(), 0755) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      std::_Exit(3);
    readWith("", true, backend);
  };
  for (const char* backend : {"dconf", "memory", "no-such-backend"})
    EXPECT_EXIT(quietly(backend), ::testing::ExitedWithCode(0), "^$") << backend;
}

host::ScreenText screen(std::vector<std::string> lines) { return {true, lines.front(), std::move(lines)}; }
host::ScreenText lines(std::vector<std::string> lines) { return {false, "", std::move(lines)}; }

// A variable of the client's for one test, then back as it was.
class ClientSetting {
 public:
  ClientSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ClientSetting() {
    if (old_.empty())
      unsetenv(name_);
    else
      setenv(name_, old_.c_str(), 1);
  }

 private:
  const char* name_;
  std::string old_;
};

// The client's address for one test.
class SpeechAddress : public ClientSetting {
 public:
  explicit SpeechAddress(const std::string& address) : ClientSetting("SPEECHD_ADDRESS", address) {}
};

TEST(Speech, ARealServerSaysEachScreenAndItsLinesInRussian) {
  SpeechServer server;
  ASSERT_TRUE(server.start()) << POPLAB_SPEECH_DISPATCHER;
  SpeechAddress address(server.address());
  Speaker speaker([] { return true; });
  speaker.say(screen({"ПАМЯТКА", "╔═══╗"}));
  speaker.say(lines({"Первая строка памятки."}));
  speaker.say(lines({"Вторая строка, в но-"}));
  speaker.say(lines({"вое место."}));
  EXPECT_TRUE(server.waitForSpoken("ru: Вторая строка, в новое место.")) << server.spoken();
  EXPECT_EQ(server.spoken(), "ru: ПАМЯТКА\nru: Первая строка памятки.\nru: Вторая строка, в новое место.\n");
}

TEST(Speech, ANewScreenStopsWhatIsStillBeingSaid) {
  SpeechServer server(/*sayingSeconds=*/8);
  ASSERT_TRUE(server.start());
  SpeechAddress address(server.address());
  Speaker speaker([] { return true; });
  speaker.say(screen({"Первый экран"}));
  speaker.say(lines({"Строка первого экрана"}));
  ASSERT_TRUE(server.waitForBegun("Первый экран"));
  speaker.say(screen({"Второй экран"}));
  EXPECT_TRUE(server.waitForSpoken("ru: Второй экран")) << server.spoken();
  EXPECT_EQ(server.spoken().find("Первый"), std::string::npos) << server.spoken();
  EXPECT_EQ(server.begun().find("Строка первого экрана"), std::string::npos) << server.begun();
}

TEST(Speech, NothingIsSaidUnlessWanted) {
  SpeechServer server;
  ASSERT_TRUE(server.start());
  SpeechAddress address(server.address());
  {
    Speaker speaker([] { return false; });
    speaker.say(screen({"Не сказано"}));
  }
  Speaker speaker([] { return true; });
  speaker.say(screen({"Сказано"}));
  EXPECT_TRUE(server.waitForSpoken("ru: Сказано"));
  EXPECT_EQ(server.spoken(), "ru: Сказано\n");
}

// The test's server takes nothing of the test process with it but its output. A pipe open
// without close-on-exec while it starts, as a speaker's own start of a service (libspeechd's
// autospawn) has on its thread, ends when this process closes its end: the speaker waiting for
// that end-of-file is not held up for as long as the server lives.
TEST(Speech, TheTestsServerKeepsNoPipeOfTheTestProcess) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  SpeechServer server;
  ASSERT_TRUE(server.start());
  close(ends[1]);
  pollfd reading{ends[0], POLLIN, 0};
  EXPECT_EQ(poll(&reading, 1, 0), 1);
  EXPECT_TRUE(reading.revents & POLLHUP) << "the server holds the pipe open";
  close(ends[0]);
}

// No service, one that refuses, one that dies between two screens: the program goes on as
// before (this process does not ignore SIGPIPE), and speaks again once the service is back.
TEST(Speech, ALostOrAbsentServiceIsNoFault) {
  // The client starts a service of its own where none answers; one started on the test's
  // address while the test's server is away would keep the connection to itself, with the
  // system's voices, and the test's server would hear nothing after its return.
  ClientSetting noneStarted("SPEECHD_CMD", "/bin/false");
  SpeechServer server;
  {
    SpeechAddress address("unix_socket:" + server.folder() + "/none.sock");
    Speaker speaker([] { return true; });
    speaker.say(screen({"Никого нет"}));
  }
  {
    // A socket that is bound but listens to nobody refuses the connection.
    const std::string path = server.folder() + "/refusing.sock";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    path.copy(where.sun_path, sizeof where.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    SpeechAddress address("unix_socket:" + path);
    Speaker speaker([] { return true; });
    speaker.say(screen({"Отказ"}));
    speaker.say(lines({"Ещё строка"}));
    close(fd);
  }
  ASSERT_TRUE(server.start());
  SpeechAddress address(server.address());
  Speaker speaker([] { return true; });
  speaker.say(screen({"До падения"}));
  ASSERT_TRUE(server.waitForSpoken("ru: До падения"));
  server.stop();
  speaker.say(screen({"Пока сервиса нет"}));
  speaker.say(lines({"И эта строка"}));
  ASSERT_TRUE(server.start());
  // A connection tried while the service was away waits a few seconds before the next try:
  // screens keep coming, as they do in a lesson, until one is heard.
  bool heard = false;
  for (int screens = 0; screens < 60 && !heard; ++screens) {
    speaker.say(screen({"Снова есть"}));
    heard = server.waitForSpoken("ru: Снова есть", 0.5);
  }
  EXPECT_TRUE(heard) << server.spoken();
}

}  // namespace
}  // namespace poplab
