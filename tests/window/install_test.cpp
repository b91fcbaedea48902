// Installed as real software: into a DESTDIR with `cmake --install`, and as a Debian package.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/window/Desktop.h"

#ifndef POPLAB_BUILD_DIR
#error "POPLAB_BUILD_DIR, POPLAB_CMAKE and POPLAB_CPACK name the build and its tools"
#endif
#ifndef POPLAB_PAGE_BUILT
#error "POPLAB_PAGE_BUILT says whether this build made poplab.html (1) or not (0)"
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

const std::string kAppId = POPLAB_APP_ID;

// What every installation holds, below its prefix.
std::vector<std::string> installedFiles() {
  std::vector<std::string> files = {"bin/poplab",
                                    "lib/poplab/start",
                                    "lib/poplab/fleapop",
                                    "lib/poplab/germpop",
                                    "lib/poplab/journal-folder",
                                    "share/applications/" + kAppId + ".desktop",
                                    "share/metainfo/" + kAppId + ".metainfo.xml",
                                    "share/doc/poplab/copyright",
                                    "share/doc/poplab/changelog.gz",
                                    "share/man/man1/poplab.1.gz",
                                    "share/man/ru/man1/poplab.1.gz"};
  if (POPLAB_PAGE_BUILT) files.push_back("share/poplab/poplab.html");
  for (const char* size : {"32x32", "48x48", "64x64", "128x128", "256x256"})
    files.push_back(std::string("share/icons/hicolor/") + size + "/apps/" + kAppId + ".png");
  return files;
}

// The copyright file, the changelog and the manual pages below `root` (a prefix): in the forms
// the distributions read, compressed without a name or a time, and the pages without a warning.
void expectDocumentation(const std::string& root) {
  std::ifstream copyright(root + "/share/doc/poplab/copyright");
  const std::string text((std::istreambuf_iterator<char>(copyright)), {});
  EXPECT_EQ(text.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("\nFiles: *\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nLicense: LicenseRef-proprietary\n "), std::string::npos) << text;
  for (const char* file :
       {"share/doc/poplab/changelog.gz", "share/man/man1/poplab.1.gz", "share/man/ru/man1/poplab.1.gz"}) {
    SCOPED_TRACE(file);
    std::ifstream gz(root + "/" + file, std::ios::binary);
    char header[10] = {};
    gz.read(header, sizeof header);
    // gzip's magic; flags: no file name; modification time: none.
    EXPECT_EQ(std::string(header, 3), "\x1f\x8b\x08");
    EXPECT_EQ(header[3], 0);
    EXPECT_EQ(std::string(header + 4, 4), std::string(4, '\0'));
  }
  int status = -1;
  const std::string changelog =
      wintest::runCommand({"gzip", "-dc", root + "/share/doc/poplab/changelog.gz"}, plainEnv(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(changelog.rfind("poplab (1.0.0) unstable; urgency=medium\n\n  * First release:", 0), 0u)
      << changelog;
  EXPECT_TRUE(std::regex_search(changelog, std::regex("\n -- [^\n]+ <[^\n]+>  Tue, 22 Dec 2026 [^\n]+\n$")))
      << changelog;
  for (const char* page : {"share/man/man1/poplab.1.gz", "share/man/ru/man1/poplab.1.gz"}) {
    SCOPED_TRACE(page);
    const std::string out = wintest::runCommand(
        {"sh", "-c", "gzip -dc \"$0\" | groff -k -man -Tutf8 -ww -z 2>&1", root + "/" + page}, plainEnv(),
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
    const std::string text = wintest::runCommand(
        {"sh", "-c", "gzip -dc \"$0\" | groff -k -man -Tutf8 -P-cbou 2>/dev/null", root + "/" + page},
        plainEnv());
    for (const char* word :
         {"poplab --journal", "poplab --speak", "speech-dispatcher", "Ctrl+F5", "XDG_DOCUMENTS_DIR", "XDG_PICTURES_DIR", "LANGUAGE",
          "WAYLAND_DISPLAY", "/usr/share/poplab/poplab.html", "fleapop", "germpop", "255"})
      EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

// Builds one package of the given CPack generator into `out`; its path.
std::string makePackage(const std::string& generator, const std::string& out, const std::string& extension) {
  int status = -1;
  const std::string log = wintest::runCommand({POPLAB_CPACK, "-G", generator, "-B", out, "--config",
                                               std::string(POPLAB_BUILD_DIR) + "/CPackConfig.cmake"},
                                              plainEnv(), &status);
  EXPECT_EQ(status, 0) << log;
  for (const auto& e : fs::directory_iterator(out))
    if (e.path().extension() == extension) return e.path();
  ADD_FAILURE() << "no " << extension << " made: " << log;
  return {};
}

// The desktop entry's "Журнал опытов" (`poplab --journal`): the journals' folder, made if need
// be, handed to the file manager (here a stand-in xdg-open that notes what it was given), or,
// where there is no xdg-open, what to install and the folder's path on stderr.
void expectJournalActionOpensTheFolder(const std::string& poplab) {
  LabFolder home(std::vector<std::string>{});
  const std::string docs = home.path() + "/Документы; rm -rf $HOME";  // only ever a name
  const std::string folder = docs + "/poplab";
  // The programs poplab's own script needs, and nothing else: no xdg-open.
  const std::string bare = home.path() + "/bare";
  fs::create_directory(bare);
  for (const char* tool : {"dirname", "readlink"}) {
    const std::string found =
        wintest::runCommand({"sh", "-c", std::string("command -v ") + tool}, plainEnv());
    fs::create_symlink(found.substr(0, found.find('\n')), bare + "/" + tool);
  }
  const std::string opener = home.path() + "/bin/xdg-open";
  fs::create_directory(home.path() + "/bin");
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/opened\"\n";
  fs::permissions(opener, fs::perms::owner_all);
  // A file of that name that cannot be run is passed over, as the shell would.
  const std::string unrunnable = home.path() + "/unrunnable";
  fs::create_directory(unrunnable);
  std::ofstream(unrunnable + "/xdg-open") << "#!/bin/sh\nexit 9\n";

  struct Case {
    const char* what;
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {"xdg-open on PATH", home.path() + "/bin:" + bare, true},
      {"an unrunnable xdg-open first", unrunnable + ":" + home.path() + "/bin:" + bare, true},
      {"no xdg-open", bare, false},
      {"only an unrunnable xdg-open", unrunnable + ":" + bare, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(docs);
    fs::remove(home.path() + "/opened");
    const std::vector<std::string> env = {"PATH=" + c.path, "HOME=" + home.path(),
                                          "XDG_DOCUMENTS_DIR=" + docs};
    int status = -1;
    // Its stderr too, where the program says why it could not open the folder.
    const std::string out =
        wintest::runCommand({"/bin/sh", "-c", "exec \"$0\" --journal 2>&1", poplab}, env, &status);
    EXPECT_TRUE(fs::is_directory(folder));
    std::ifstream opened(home.path() + "/opened");
    const std::string text((std::istreambuf_iterator<char>(opened)), {});
    if (c.opens) {
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(out, "");
      // As a file:// address, every byte but letters, digits and "/-._~" written %XX.
      std::string address = "file://";
      for (const char ch : folder) {
        const auto b = static_cast<unsigned char>(ch);
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", b);
        address += std::isalnum(b) || std::string_view("/-._~").find(ch) != std::string_view::npos
                       ? std::string(1, ch)
                       : std::string(hex);
      }
      EXPECT_EQ(text, address + "\n");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(out,
                "poplab: не найдена программа xdg-open (пакет xdg-utils); папка журнала: " + folder + "\n");
      EXPECT_EQ(text, "");
    }
  }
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
  for (const auto& file : installedFiles()) EXPECT_TRUE(fs::is_regular_file(root + "/" + file)) << file;
  for (const char* file : {"lib/poplab/start", "lib/poplab/fleapop", "lib/poplab/germpop", "bin/poplab"}) {
    struct stat st {};
    ASSERT_EQ(stat((root + "/" + file).c_str(), &st), 0) << file;
    EXPECT_TRUE(st.st_mode & S_IXUSR) << file;
  }
  if (POPLAB_PAGE_BUILT) {
    EXPECT_GT(fs::file_size(root + "/share/poplab/poplab.html"), 10000u);
  } else {
    // Without the page, nothing stands in its place.
    EXPECT_FALSE(fs::exists(root + "/share/poplab"));
  }
  for (const char* size : {"32x32", "48x48", "64x64", "128x128", "256x256"}) {
    platform::RgbImage icon;
    EXPECT_TRUE(platform::readPng(root + "/share/icons/hicolor/" + size + "/apps/" + kAppId + ".png", icon))
        << size;
    EXPECT_EQ(std::to_string(icon.width) + "x" + std::to_string(icon.height), size);
  }
  expectDocumentation(root);
  expectPoplabStartsTheLab(root + "/bin/poplab");
  expectJournalActionOpensTheFolder(root + "/bin/poplab");

  // And the way back: every file goes, the program's own folders too, the shared ones stay.
  const std::string log = wintest::runCommand(
      {POPLAB_CMAKE, "-P", std::string(POPLAB_BUILD_DIR) + "/cmake_uninstall.cmake"}, env, &status);
  ASSERT_EQ(status, 0) << log;
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dest.path()))
    if (!e.is_directory()) left.push_back(e.path());
  EXPECT_TRUE(left.empty()) << left.front();
  EXPECT_FALSE(fs::exists(root + "/lib/poplab"));
  EXPECT_FALSE(fs::exists(root + "/share/poplab"));
  EXPECT_TRUE(fs::is_directory(root + "/share/applications"));
}

// The packages' own headers say what the software centre says.
const std::string kSummary = "School lab works on the growth of populations of Daphnia and microbes";
const std::string kDescriptionStart = "A launcher and two model experiments for the school biology room:";

TEST(Install, DebianPackageHoldsTheLabAndNamesItsDependencies) {
  LabFolder out(std::vector<std::string>{});
  const std::string deb = makePackage("DEB", out.path(), ".deb");
  ASSERT_FALSE(deb.empty());
  const std::string depends = wintest::runCommand({"dpkg-deb", "-f", deb, "Depends"}, plainEnv());
  for (const char* lib : {"libsdl2-2.0-0", "libpng16-16", "libc6", "libstdc++6"})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in " << depends;
  EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
  // Speech's libraries are opened when wanted, not needed to run.
  for (const char* lib : {"libspeechd", "libglib"})
    EXPECT_EQ(depends.find(lib), std::string::npos) << lib << " in " << depends;
  EXPECT_EQ(wintest::runCommand({"dpkg-deb", "-f", deb, "Section"}, plainEnv()), "education\n");
  // For "Журнал опытов" and speech; the lab runs without them.
  EXPECT_EQ(wintest::runCommand({"dpkg-deb", "-f", deb, "Recommends"}, plainEnv()),
            "xdg-utils, speech-dispatcher, libspeechd2, libglib2.0-0\n");
  const std::string description = wintest::runCommand({"dpkg-deb", "-f", deb, "Description"}, plainEnv());
  EXPECT_EQ(description.rfind(kSummary + "\n " + kDescriptionStart, 0), 0u) << description;
  EXPECT_NE(description.find("\n .\n The programs look and behave exactly"), std::string::npos)
      << description;
  const std::string contents = wintest::runCommand({"dpkg-deb", "-c", deb}, plainEnv());
  for (const auto& file : installedFiles())
    EXPECT_NE(contents.find("./usr/" + file + "\n"), std::string::npos) << file;
  // What it unpacks to runs as installed.
  const std::string root = out.path() + "/root";
  int status = -1;
  wintest::runCommand({"dpkg-deb", "-x", deb, root}, plainEnv(), &status);
  ASSERT_EQ(status, 0);
  expectDocumentation(root + "/usr");
  expectPoplabStartsTheLab(root + "/usr/bin/poplab");
}

// The RPM holds what the DEB holds, owns none of the system's folders, finds its dependencies
// from the binaries' libraries, and runs as unpacked.
TEST(Install, RpmPackageHoldsTheLabFindsItsDependenciesAndRuns) {
  LabFolder out(std::vector<std::string>{});
  const std::string rpm = makePackage("RPM", out.path(), ".rpm");
  ASSERT_FALSE(rpm.empty());
  auto query = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"rpm", "-qp"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(rpm);
    return wintest::runCommand(argv, plainEnv());
  };
  const std::string header = query({"--queryformat", "%{NAME}|%{VERSION}|%{LICENSE}|%{URL}|%{SUMMARY}"});
  EXPECT_EQ(header, "poplab|1.0.0|LicenseRef-proprietary|https://github.com/poplab/poplab|" + kSummary);
  const std::string description = query({"--queryformat", "%{DESCRIPTION}"});
  EXPECT_EQ(description.rfind(kDescriptionStart, 0), 0u) << description;
  EXPECT_NE(description.find("the results.\n\nThe programs look and behave exactly"), std::string::npos)
      << description;
  EXPECT_EQ(description.find("CPack"), std::string::npos) << description;
  const std::string requires_ = query({"-R"});
  for (const char* lib : {"libSDL2-2.0.so.0", "libpng16.so.16", "libstdc++.so.6", "libc.so.6"})
    EXPECT_NE(requires_.find(lib), std::string::npos) << lib << " in " << requires_;
  EXPECT_EQ(requires_.find("-devel"), std::string::npos) << requires_;
  for (const char* lib : {"libspeechd", "libgio", "libglib"})
    EXPECT_EQ(requires_.find(lib), std::string::npos) << lib << " in " << requires_;
  EXPECT_EQ(query({"--recommends"}),
            "libgio-2.0.so.0()(64bit)\nlibspeechd.so.2()(64bit)\nspeech-dispatcher\nxdg-utils\n");
  // The changelog's entry, from the same source as the DEB's.
  const std::string changelog = query({"--changelog"});
  EXPECT_TRUE(std::regex_match(changelog, std::regex("\\* Tue Dec 22 2026 [^\n]+ <[^\n]+> - 1\\.0\\.0-1\n"
                                                     "- First release: the launcher start and[^\n]*\n"
                                                     "(  [^\n]+\n)+\n*")))
      << changelog;
  // rpm counts the licence among the documentation too.
  EXPECT_EQ(
      query({"--docfiles"}),
      "/usr/share/doc/poplab/README.md\n/usr/share/doc/poplab/changelog.gz\n/usr/share/doc/poplab/copyright\n"
      "/usr/share/man/man1/poplab.1.gz\n/usr/share/man/ru/man1/poplab.1.gz\n");
  EXPECT_EQ(query({"--licensefiles"}), "/usr/share/doc/poplab/copyright\n");
  std::vector<std::string> listed;
  std::istringstream list(query({"-l"}));
  for (std::string line; std::getline(list, line);) listed.push_back(line);
  for (const auto& file : installedFiles())
    EXPECT_NE(std::find(listed.begin(), listed.end(), "/usr/" + file), listed.end()) << file;
  for (const char* system :
       {"/usr", "/usr/bin", "/usr/lib", "/usr/share", "/usr/share/applications", "/usr/share/icons/hicolor",
        "/usr/share/icons/hicolor/48x48/apps", "/usr/share/metainfo", "/usr/share/doc", "/usr/share/man",
        "/usr/share/man/man1", "/usr/share/man/ru/man1"})
    EXPECT_EQ(std::find(listed.begin(), listed.end(), system), listed.end()) << system << " is the system's";
  const std::string root = out.path() + "/root";
  fs::create_directories(root);
  int status = -1;
  wintest::runCommand({"sh", "-c", "cd '" + root + "' && rpm2cpio '" + rpm + "' | cpio -idm --quiet"},
                      plainEnv(), &status);
  ASSERT_EQ(status, 0);
  expectDocumentation(root + "/usr");
  expectPoplabStartsTheLab(root + "/usr/bin/poplab");
}

// What a software centre and a menu read: valid, without a warning.
TEST(Install, SoftwareCentreMetadataAndDesktopEntryValidate) {
  const std::string packaging = std::string(POPLAB_BUILD_DIR) + "/packaging/";
  int status = -1;
  const std::string appstream = wintest::runCommand(
      {"appstreamcli", "validate", "--no-net", "--pedantic", packaging + kAppId + ".metainfo.xml"},
      plainEnv(), &status);
  EXPECT_EQ(status, 0) << appstream;
  // Nothing but the verdict: no error, warning, info or pedantic remark ("W: ...").
  EXPECT_TRUE(std::regex_match(appstream, std::regex("[^\n]*Validation was successful\\.\n"))) << appstream;
  const std::string desktop =
      wintest::runCommand({"desktop-file-validate", packaging + kAppId + ".desktop"}, plainEnv(), &status);
  EXPECT_EQ(status, 0) << desktop;
  EXPECT_EQ(desktop, "");
  // The three programs are one application: every window of theirs has the class "poplab".
  std::ifstream entry(packaging + kAppId + ".desktop");
  const std::string text((std::istreambuf_iterator<char>(entry)), {});
  EXPECT_NE(text.find("\nStartupWMClass=poplab\n"), std::string::npos);
  // "Журнал опытов" opens the journals' folder.
  EXPECT_NE(
      text.find(
          "\nActions=journal;\n\n[Desktop Action journal]\nName=Journal of runs\nName[ru]=Журнал опытов\n"
          "Exec=poplab --journal\n"),
      std::string::npos);
}

}  // namespace
