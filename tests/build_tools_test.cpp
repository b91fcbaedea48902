// The build's own tools on a disk that fills up while they write: whichever write it is that
// fails, the last one included (made when the file is closed), the tool says so and leaves no
// half file behind for the build to take as done.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef POPLAB_FONTGEN_PATH
#error "POPLAB_FONTGEN_PATH, POPLAB_ICONGEN_PATH and POPLAB_FONT_DIR name the tools and the fonts"
#endif

namespace fs = std::filesystem;

namespace {

int run(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(BuildTools, AFullDiskIsReportedWhicheverWriteFails) {
  struct Tool {
    const char* name;
    std::vector<std::string> (*argv)(const std::string& out);
  };
  const Tool tools[] = {
      {"fontgen",
       [](const std::string& out) {
         return std::vector<std::string>{POPLAB_FONTGEN_PATH, out, POPLAB_FONT_DIR "/Uni2-VGA14.psf.gz",
                                         POPLAB_FONT_DIR "/FullCyrSlav-VGA8.psf.gz"};
       }},
      {"icongen",
       [](const std::string& out) {
         return std::vector<std::string>{POPLAB_ICONGEN_PATH, "--window-icon", out};
       }},
  };
  char tmpl[] = "/tmp/poplab-tools-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  for (const Tool& t : tools) {
    const std::string whole = dir + "/whole.cpp";
    ASSERT_EQ(run(t.argv(whole)), 0) << t.name;
    const auto size = fs::file_size(whole);
    // Every size of a small file system short of the whole file: each ends in another write.
    const std::string disk = dir + "/disk";
    fs::create_directories(disk);
    for (std::uintmax_t room = 4096; room < size; room += 4096) {
      const std::string option = "size=" + std::to_string(room);
      if (mount("tmpfs", disk.c_str(), "tmpfs", 0, option.c_str()) != 0) {
        fs::remove_all(dir);
        GTEST_SKIP() << "mounting a small tmpfs needs root: " << std::strerror(errno);
      }
      EXPECT_EQ(run(t.argv(disk + "/out.cpp")), 1) << t.name << " with " << room << " bytes for " << size;
      EXPECT_FALSE(fs::exists(disk + "/out.cpp")) << t.name << " with " << room << " bytes";
      umount2(disk.c_str(), MNT_DETACH);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
