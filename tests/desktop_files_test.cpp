// The desktop host's dealings with files, on real files: screenshots saved whole or not at all
// (a full disk, a missing folder, a planted link, a reader watching), and program files checked
// without ever blocking (a FIFO, a folder, a device, file modes).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Png.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/WholeFile.h"
#include "platform/files/ScreenshotFile.h"
#include "platform/files/ScreenshotWriter.h"
#include "platform/sdl/WindowFit.h"
#include "texts/DesktopTexts.h"

using namespace poplab::platform;
using namespace poplab::host;
using poplab::texts::screenshotFailureForUser;
namespace fs = std::filesystem;

namespace {

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/poplab-files-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempFolder() {
    umount2(path_.c_str(), MNT_DETACH);
    fs::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// A work screen of noise: its PNG is far larger than 8 KB.
Framebuffer noise() {
  Framebuffer fb;
  fb.background = 7;
  std::uint32_t r = 12345;
  for (auto& p : fb.pixels) {
    r = r * 1103515245u + 12345u;
    p = static_cast<std::uint8_t>(r >> 28);
  }
  return fb;
}

constexpr std::time_t kWhen = 1766419261;  // the stamp depends on the local time zone

std::string stem() {
  char stamp[32];
  tm local{};
  localtime_r(&kWhen, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("poplab-fleapop-") + stamp + "-";
}

TEST(ScreenshotFile, SavesTheExactPictureUnderTheNextFreeNameAndFollowsNoLink) {
  TempFolder folder;
  const Framebuffer fb = noise();
  const ScreenshotResult first = saveScreenshot(fb, folder.path(), "fleapop", kWhen);
  ASSERT_TRUE(first.saved) << first.error;
  EXPECT_EQ(first.fileName, stem() + "1.png");
  RgbImage image;
  ASSERT_TRUE(readPng(folder.path() + "/" + first.fileName, image));
  EXPECT_TRUE(image.pixels == toRgb(fb).pixels);
  EXPECT_EQ(image.physX, 48u);

  // A dangling link at the next name, planted in a shared folder: not followed, not replaced.
  const std::string target = folder.path() + "/elsewhere.png";
  ASSERT_EQ(symlink(target.c_str(), (folder.path() + "/" + stem() + "2.png").c_str()), 0);
  const ScreenshotResult third = saveScreenshot(fb, folder.path(), "fleapop", kWhen);
  ASSERT_TRUE(third.saved);
  EXPECT_EQ(third.fileName, stem() + "3.png");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(folder.path() + "/" + stem() + "2.png"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{stem() + "1.png", stem() + "2.png", stem() + "3.png"}));
}

TEST(ScreenshotFile, AFolderThatCannotTakeItGetsNoFileAtAll) {
  struct Case {
    const char* what;
    std::string folder;
    int error;
  };
  TempFolder parent;
  const std::string missing = parent.path() + "/no-such-folder";
  const std::string file = parent.path() + "/a-file";
  std::ofstream(file) << "x";
  for (const auto& c : {Case{"missing", missing, ENOENT}, Case{"not a folder", file, ENOTDIR}}) {
    const ScreenshotResult r = saveScreenshot(noise(), c.folder, "fleapop", kWhen);
    EXPECT_FALSE(r.saved) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_FALSE(screenshotFailureForUser(r.error).empty());
  }
  EXPECT_EQ(parent.names(), std::vector<std::string>{"a-file"});
}

// An 8 KB file system, too small for a chart: every try fails, and the folder stays empty.
TEST(ScreenshotFile, AFullDiskLeavesNoEmptyOrPartialFile) {
  TempFolder folder;
  if (mount("tmpfs", folder.path().c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs needs root: " << std::strerror(errno);
  for (int i = 0; i < 50; ++i) {
    const ScreenshotResult r = saveScreenshot(noise(), folder.path(), "fleapop", kWhen + i % 3);
    ASSERT_FALSE(r.saved) << i;
    EXPECT_EQ(r.error, ENOSPC) << i;
  }
  EXPECT_TRUE(folder.names().empty());
  EXPECT_EQ(screenshotFailureForUser(ENOSPC), "нет места на диске");
  // A small picture (the title screen fits) is still saved whole.
  Framebuffer title;
  title.height = 200;
  EXPECT_TRUE(saveScreenshot(title, folder.path(), "fleapop", kWhen).saved);
}

// A reader that opens each file the moment its name appears finds a whole PNG every time.
TEST(ScreenshotFile, ANameAppearsOnlyForAWholeFile) {
  TempFolder folder;
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  std::vector<std::string> seen, broken;
  // Fewer names than files (a lost event) end the wait after a while, not never.
  std::thread reader([&] {
    alignas(inotify_event) char buf[4096];
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.size() < 20 && std::chrono::steady_clock::now() < giveUp) {
      pollfd ready{watch, POLLIN, 0};
      if (poll(&ready, 1, 200) <= 0) continue;
      const ssize_t n = read(watch, buf, sizeof buf);
      if (n <= 0) return;
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        p += sizeof(inotify_event) + e->len;
        if (e->len == 0) continue;
        const std::string name = e->name;
        seen.push_back(name);
        RgbImage image;
        if (!readPng(folder.path() + "/" + name, image) || image.height != 350) broken.push_back(name);
      }
    }
  });
  int saved = 0;
  for (int i = 0; i < 20; ++i) saved += saveScreenshot(noise(), folder.path(), "germpop", kWhen).saved;
  reader.join();
  close(watch);
  EXPECT_EQ(saved, 20);
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_TRUE(broken.empty()) << broken.front();
}

// Saves asked for one after another are written in order on the writer's thread; the wake-up
// pipe says when results wait, and finishing waits for what was asked.
TEST(ScreenshotWriter, SavesInOrderWakesTheProgramAndFinishesWhatWasAsked) {
  TempFolder folder;
  ScreenshotWriter writer;
  Framebuffer title;
  title.height = 200;
  writer.save(noise(), folder.path(), "fleapop", kWhen);
  writer.save(title, folder.path(), "fleapop", kWhen);
  std::vector<ScreenshotWriter::Done> done;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (done.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
    pollfd ready{writer.wakeFd(), POLLIN, 0};
    ASSERT_GE(poll(&ready, 1, 1000), 0);
    for (auto& d : writer.takeResults()) done.push_back(std::move(d));
  }
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[0].result.fileName, stem() + "1.png");
  EXPECT_EQ(done[1].result.fileName, stem() + "2.png");
  EXPECT_EQ(done[0].folder, folder.path());
  pollfd ready{writer.wakeFd(), POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 0), 0);  // nothing more to take

  writer.save(noise(), folder.path(), "fleapop", kWhen);
  writer.finish(10);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{stem() + "1.png", stem() + "2.png", stem() + "3.png"}));
  // After the window closed, a report on the screen can still be saved.
  writer.save(noise(), folder.path(), "fleapop", kWhen);
  writer.finish(10);
  EXPECT_EQ(folder.names().size(), 4u);
  RgbImage image;
  ASSERT_TRUE(readPng(folder.path() + "/" + stem() + "2.png", image));
  EXPECT_EQ(image.height, 200);
}

// Where an unnamed file cannot be given a name (here no /proc, as in a bare chroot), a hidden
// temporary one is written instead: a name still appears only for a whole file and never over a
// name that is taken, a file takes another's place whole, and one never named leaves nothing.
TEST(WholeFile, WithoutUnnamedFilesAHiddenTemporaryIsUsedAndLeftNowhere) {
  TempFolder folder;
  const std::string a = folder.path() + "/a.txt", b = folder.path() + "/b.txt";
  std::ofstream(a) << "old";
  const auto contents = [](const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
  };
  const pid_t pid = fork();
  if (pid == 0) {
    // A mount namespace of its own, without /proc.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        umount2("/proc", MNT_DETACH) != 0 || access("/proc/self/fd", F_OK) == 0)
      _exit(77);
    {
      poplab::os::WholeFile file(folder.path(), ".a-XXXXXX.part", 0644);
      EXPECT_EQ(file.error(), 0);
      const std::vector<std::string> writing = folder.names();
      EXPECT_EQ(writing.size(), 2u);
      EXPECT_EQ(writing.front().rfind(".a-", 0), 0u) << writing.front();
      EXPECT_TRUE(file.write("new"));
      EXPECT_EQ(file.nameAsNew("a.txt"), EEXIST);
      EXPECT_EQ(file.nameAsNew("b.txt"), 0);
    }
    EXPECT_EQ(contents(a), "old");
    EXPECT_EQ(contents(b), "new");
    {
      poplab::os::WholeFile file(folder.path(), ".a-XXXXXX.part", 0644);
      EXPECT_TRUE(file.write("newer"));
      EXPECT_EQ(file.replace("a.txt"), 0);
    }
    EXPECT_EQ(contents(a), "newer");
    {
      poplab::os::WholeFile file(folder.path(), ".a-XXXXXX.part", 0644);
      EXPECT_TRUE(file.write("never named"));
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "a mount namespace without /proc needs root";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

// A PNG cut short anywhere (in its header, in its image data) is refused with a message, and
// nothing of the half-read picture is kept or leaked.
TEST(PngFile, ACutShortFileIsRefused) {
  TempFolder folder;
  const std::string whole = folder.path() + "/whole.png";
  ASSERT_TRUE(writePng(noise(), whole));
  const auto size = static_cast<long>(fs::file_size(whole));
  for (const long keep : {8L, 40L, 100L, size / 2, size - 20}) {
    const std::string cut = folder.path() + "/cut.png";
    fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, static_cast<std::uintmax_t>(keep));
    RgbImage image;
    std::string error;
    EXPECT_FALSE(readPng(cut, image, &error)) << keep;
    EXPECT_EQ(error, "cannot read " + cut) << keep;
  }
  RgbImage image;
  EXPECT_TRUE(readPng(whole, image));
  EXPECT_TRUE(image.pixels == toRgb(noise()).pixels);
}

TEST(ProgramFile, OnlyARegularFileTheUserMayExecuteCanRunAndNothingBlocks) {
  TempFolder folder;
  const std::string dir = folder.path();
  auto file = [&](const std::string& name, mode_t mode) {
    std::ofstream(dir + "/" + name) << "#!/bin/sh\n";
    chmod((dir + "/" + name).c_str(), mode);
  };
  file("program", 0755);
  file("execute-only", 0111);
  file("not-executable", 0644);
  file("no-permission-at-all", 0);
  fs::create_directory(dir + "/folder");
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0755), 0);
  fs::create_symlink("/dev/null", dir + "/device");
  fs::create_symlink(dir + "/gone", dir + "/dangling");
  fs::create_symlink(dir + "/program", dir + "/link-to-program");
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"program", 0},
      {"link-to-program", 0},
      {"execute-only", 0},
      {"not-executable", EACCES},
      {"no-permission-at-all", EACCES},
      {"folder", EACCES},
      {"fifo", EACCES},  // returning at all is the point: no writer ever comes
      {"device", EACCES},
      {"dangling", ENOENT},
      {"missing", ENOENT},
      {"program/below-a-file", ENOTDIR},
  };
  for (const auto& c : cases) EXPECT_EQ(poplab::os::probeProgramFile(dir + "/" + c.name), c.error) << c.name;
}

TEST(WindowFit, AHandedOverWindowStaysOnTheDesktopAndWithinItsSize) {
  // One 1920x1080 display with a panel of 40 pixels at the top; a second one to its right.
  const std::vector<DisplayArea> one = {{0, 0, 1920, 1080, 0, 40, 1920, 1040}};
  const std::vector<DisplayArea> two = {one[0], {1920, 0, 1280, 1024, 1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    const std::vector<DisplayArea>& displays;
    WindowPlacement wanted, expected;
  };
  const Case cases[] = {
      {"fits: stays exactly", one, {100, 200, 1152, 864, false}, {100, 200, 1152, 864, false}},
      {"at 0,0: stays", one, {0, 0, 640, 480, false}, {0, 0, 640, 480, false}},
      {"fullscreen flag kept", one, {0, 0, 640, 480, true}, {0, 0, 640, 480, true}},
      {"far off: moved into the usable area",
       one,
       {32767, 32767, 640, 480, false},
       {1280, 600, 640, 480, false}},
      {"partly off to the left", one, {-300, 100, 640, 480, false}, {0, 100, 640, 480, false}},
      {"huge: the largest 4:3 that fits", one, {0, 0, 16384, 16384, false}, {0, 0, 1386, 1040, false}},
      {"huge, off: fits, moved", one, {5000, 0, 16384, 16384, false}, {534, 40, 1386, 1040, false}},
      {"on the second display: stays", two, {2000, 100, 1024, 768, false}, {2000, 100, 1024, 768, false}},
      {"mostly on the second: into it", two, {3000, 900, 640, 480, false}, {2560, 544, 640, 480, false}},
  };
  for (const auto& c : cases) {
    const WindowPlacement got = fitOnDesktop(c.wanted, c.displays);
    EXPECT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_EQ(got.y, c.expected.y) << c.what;
    EXPECT_EQ(got.width, c.expected.width) << c.what;
    EXPECT_EQ(got.height, c.expected.height) << c.what;
    EXPECT_EQ(got.fullscreen, c.expected.fullscreen) << c.what;
  }
}

}  // namespace
