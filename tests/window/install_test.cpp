// Installed as real software: into a DESTDIR with `cmake --install`, and as a Debian package.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/window/Desktop.h"

#ifndef POPLAB_BUILD_DIR
#error "POPLAB_BUILD_DIR, POPLAB_CMAKE and POPLAB_CPACK name the build and its tools"
#endif

using namespace poplab;
using wintest::Desktop;
using wintest::LabFolder;
using wintest::Program;
using wintest::Xvfb;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> plainEnv() {
  std::vector<std::string> env;
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  return env;
}

// `poplab` from a folder that holds no program: the launcher opens and "2" reaches fleapop.
void expectPoplabStartsTheLab(const std::string& poplab) {
  Xvfb x;
  LabFolder elsewhere(std::vector<std::string>{});
  Desktop desk(x, elsewhere);
  Program lab(x, elsewhere, "poplab", {poplab});  // run by its full path, from `elsewhere`
  const std::string w = desk.waitForWindow("start");
  ASSERT_FALSE(w.empty()) << lab.stderrText();
  desk.key(w, {"2"});
  EXPECT_FALSE(desk.waitForWindow("fleapop").empty()) << lab.stderrText();
  kill(lab.pid(), SIGTERM);
  EXPECT_EQ(lab.waitForExit(10), 143);
}

TEST(Install, IntoADestdirPoplabStartsTheLauncherFromAnyFolder) {
  LabFolder dest(std::vector<std::string>{});
  std::vector<std::string> env = plainEnv();
  env.push_back("DESTDIR=" + dest.path());
  int status = -1;
  const std::string out = wintest::runCommand(
      {POPLAB_CMAKE, "--install", POPLAB_BUILD_DIR, "--prefix", "/opt/poplab"}, env, &status);
  ASSERT_EQ(status, 0) << out;
  const std::string root = dest.path() + "/opt/poplab";
  for (const char* file : {"lib/poplab/start", "lib/poplab/fleapop", "lib/poplab/germpop", "bin/poplab"}) {
    struct stat st {};
    ASSERT_EQ(stat((root + "/" + file).c_str(), &st), 0) << file;
    EXPECT_TRUE(st.st_mode & S_IXUSR) << file;
  }
  EXPECT_TRUE(fs::exists(root + "/share/applications/poplab.desktop"));
  EXPECT_GT(fs::file_size(root + "/share/poplab/poplab.html"), 10000u);
  for (const char* size : {"32x32", "48x48", "64x64", "128x128", "256x256"}) {
    platform::RgbImage icon;
    EXPECT_TRUE(platform::readPng(root + "/share/icons/hicolor/" + size + "/apps/poplab.png", icon)) << size;
    EXPECT_EQ(std::to_string(icon.width) + "x" + std::to_string(icon.height), size);
  }
  expectPoplabStartsTheLab(root + "/bin/poplab");
}

TEST(Install, DebianPackageHoldsTheLabAndNamesItsDependencies) {
  LabFolder out(std::vector<std::string>{});
  int status = -1;
  const std::string log = wintest::runCommand({POPLAB_CPACK, "-G", "DEB", "-B", out.path(), "--config",
                                               std::string(POPLAB_BUILD_DIR) + "/CPackConfig.cmake"},
                                              plainEnv(), &status);
  ASSERT_EQ(status, 0) << log;
  std::string deb;
  for (const auto& e : fs::directory_iterator(out.path()))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << log;
  const std::string depends = wintest::runCommand({"dpkg-deb", "-f", deb, "Depends"}, plainEnv());
  for (const char* lib : {"libsdl2-2.0-0", "libpng16-16", "libc6", "libstdc++6"})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in " << depends;
  EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
  EXPECT_EQ(wintest::runCommand({"dpkg-deb", "-f", deb, "Section"}, plainEnv()), "education\n");
  const std::string contents = wintest::runCommand({"dpkg-deb", "-c", deb}, plainEnv());
  for (const char* file :
       {"./usr/bin/poplab", "./usr/lib/poplab/start", "./usr/lib/poplab/fleapop", "./usr/lib/poplab/germpop",
        "./usr/share/applications/poplab.desktop", "./usr/share/icons/hicolor/256x256/apps/poplab.png",
        "./usr/share/poplab/poplab.html"})
    EXPECT_NE(contents.find(std::string(file) + "\n"), std::string::npos) << file;
  // What it unpacks to runs as installed.
  const std::string root = out.path() + "/root";
  wintest::runCommand({"dpkg-deb", "-x", deb, root}, plainEnv(), &status);
  ASSERT_EQ(status, 0);
  expectPoplabStartsTheLab(root + "/usr/bin/poplab");
}

}  // namespace
