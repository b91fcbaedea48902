/*
 * Starts the built programs on a private X server and drives them from outside as child processes.
 * Xvfb brings up the display, LabFolder copies the programs into a temporary folder, Program runs
 * one there, and Desktop finds its window, sends keys through xdotool and reads back saved PNG
 * files or raw window pixels. The waits poll against a deadline on the monotonic clock and look at
 * least once, even with a timeout of 0. Desktop keeps references to its Xvfb and LabFolder, so
 * both must outlive it.
 */
#include "tests/window/Desktop.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/window/XClient.h"

#ifndef POPLAB_PROGRAM_DIR
#error "POPLAB_PROGRAM_DIR names the folder of the built programs"
#endif

extern char** environ;

namespace poplab::wintest {

namespace {

// The pointers borrow from v, which must stay alive and unchanged until the spawn is done; the
// closing null marks the end of the list.
std::vector<char*> cStrings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

std::vector<std::string> baseEnv() {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "LANG", "TMPDIR"})
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  return env;
}

// The caller must reap the returned pid with waitpid. A descriptor of -1 leaves the child that
// stream of the test process; an empty cwd keeps the current folder.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd,
            int stderrFd, const std::string& cwd = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
  // The child changes folder before it executes, which is why Program can name its file with a
  // leading "./".
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  auto args = cStrings(argv);
  auto envp = cStrings(env);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  return pid;
}

int devNull() {
  static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  return fd;
}

std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

void removeTree(const std::string& path) {
  for (const auto& name : listFolder(path)) {
    const std::string p = path + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is unlinked and its target stays
    // untouched.
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      removeTree(p);
    else
      unlink(p.c_str());
  }
  rmdir(path.c_str());
}

}  // namespace

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> asUser() {
  if (geteuid() != 0) return {};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

// Reads to the end of the output before waiting: a child that writes more than the pipe holds
// would otherwise block while this side waits for its exit. A child ended by a signal gives the
// status -1.
std::string runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int* status) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = spawn(argv, env, fds[1], -1);
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

Xvfb::Xvfb(bool windowManager, int width, int height) {
  int fds[2];
  // A plain pipe, without O_CLOEXEC: Xvfb must inherit the write end under the same number that
  // its argument gives.
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  // -displayfd: Xvfb picks a free display and writes its number once it is ready.
  pid_ = spawn(
      {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
       std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset", "-br"},
      baseEnv(), -1, devNull());
  // With the parent's copy closed, an Xvfb that dies early ends the read loop with an empty number
  // instead of hanging it.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
  if (!windowManager) return;
  startWindowManager();
  sleepSeconds(0.2);
  // It ends at once without its font ("fixed", from xfonts-base) or when another manager runs.
  if (waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {
    windowManager_ = -1;
    // A constructor that throws gets no destructor call, so the display is stopped and reaped
    // here.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("evilwm did not start");
  }
}

void Xvfb::startWindowManager() {
  // A small window manager, as on a desktop: focus, close requests, fullscreen.
  std::vector<std::string> env = baseEnv();
  env.push_back("DISPLAY=" + display_);
  windowManager_ = spawn({"evilwm", "-fn", "fixed"}, env, devNull(), devNull());
}

// The manager goes first, while its display still exists. The checks for a positive pid matter:
// kill with -1 would signal every process this user may signal.
Xvfb::~Xvfb() {
  if (windowManager_ > 0) {
    kill(windowManager_, SIGTERM);
    waitpid(windowManager_, nullptr, 0);
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

// mkdtemp makes a folder that its owner alone may enter, and the umask cuts mkdir's mode; the
// chmod calls open both, so that a program run through asUser can start here and save pictures.
LabFolder::LabFolder(const std::vector<std::string>& programs) {
  char tmpl[] = "/tmp/poplab-lab-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
  chmod(path_.c_str(), 0755);
  mkdir(pictures().c_str(), 0777);
  chmod(pictures().c_str(), 0777);
  for (const auto& p : programs) {
    const std::string from = std::string(POPLAB_PROGRAM_DIR) + "/" + p;
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(path_ + "/" + p, std::ios::binary);
    out << in.rdbuf();
    // Linux refuses to execute a file that is still open for writing, so the copy is closed before
    // it is started.
    out.close();
    chmod((path_ + "/" + p).c_str(), 0755);
  }
}

LabFolder::~LabFolder() { removeTree(path_); }

Program::Program(const Xvfb& x, const LabFolder& folder, const std::string& file,
                 const std::vector<std::string>& wrapper, const std::vector<std::string>& extraEnv) {
  stderrPath_ = folder.path() + "/" + file + ".stderr";
  // Opened by the test process, so a program running as another user can write through the
  // inherited descriptor without rights to the folder. Both output streams go here.
  const int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  std::vector<std::string> env = baseEnv();
  env.push_back("DISPLAY=" + x.display());
  env.push_back("HOME=" + folder.path());
  env.push_back("XDG_PICTURES_DIR=" + folder.pictures());
  for (const auto& setting : extraEnv) {
    // "LANG=C" removes an inherited "LANG=..." and is then added; a bare "HOME" has no equals
    // sign, so it removes "HOME=..." and adds nothing. The sign is part of the comparison, so
    // "HOME" leaves "HOMEDIR=..." alone.
    const size_t equals = setting.find('=');
    const std::string name = setting.substr(0, equals) + "=";
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    if (equals != std::string::npos) env.push_back(setting);
  }
  std::vector<std::string> argv = wrapper;
  argv.push_back("./" + file);
  pid_ = spawn(argv, env, err, err, folder.path());
  close(err);
}

Program::~Program() {
  // Once status_ is set the process has been reaped and its pid may belong to another one, so it
  // must not be signalled.
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Program::waitForExit(double timeoutSeconds) {
  // A process can be reaped just once, so later calls return the kept status.
  if (status_) return status_;
  const double end = monotonicSeconds() + timeoutSeconds;
  // A process handle wakes the wait the moment the program ends.
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  for (;;) {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      // Death by a signal becomes 128 plus its number, so SIGKILL (9) reads as 137; killed_ tells
      // that from a program that exits with 137 itself.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      killed_ = WIFSIGNALED(st);
      break;
    }
    const double left = end - monotonicSeconds();
    if (left <= 0) break;
    if (handle >= 0) {
      pollfd fd{handle, POLLIN, 0};
      // Rounded up: with 0.4 ms left, a wait cut to 0 would return at once and the loop would spin
      // until the deadline.
      poll(&fd, 1, static_cast<int>(std::ceil(left * 1000)));
    } else {
      // Without a handle, as on a kernel that lacks the call, the loop looks every 10 ms.
      sleepSeconds(std::min(left, 0.01));
    }
  }
  if (handle >= 0) close(handle);
  return status_;
}

std::string Program::stderrText() const {
  std::ifstream in(stderrPath_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Desktop::env() const {
  std::vector<std::string> env = baseEnv();
  env.push_back("DISPLAY=" + x_.display());
  return env;
}

// The anchors make the whole name match, so "start" does not find "start2". xdotool prints one
// window id a line and the first is taken; the result is empty on a timeout.
std::string Desktop::waitForWindow(const std::string& program, double timeoutSeconds) {
  const double end = monotonicSeconds() + timeoutSeconds;
  do {
    std::string out =
        runCommand({"xdotool", "search", "--onlyvisible", "--classname", "^" + program + "$"}, env());
    if (const auto nl = out.find('\n'); nl != std::string::npos) return out.substr(0, nl);
    sleepSeconds(0.05);
  } while (monotonicSeconds() < end);
  return {};
}

void Desktop::key(const std::string& window, const std::vector<std::string>& keys, int delayMs) {
  // Focus first, then type through XTest, as a keyboard does: the keys go to whichever window has
  // the keyboard as each one is typed, not to a window that may be gone by then.
  runCommand({"xdotool", "windowfocus", "--sync", window}, env());
  std::vector<std::string> argv = {"xdotool", "key", "--delay", std::to_string(delayMs)};
  argv.insert(argv.end(), keys.begin(), keys.end());
  runCommand(argv, env());
}

std::optional<platform::RgbImage> Desktop::printScreen(const std::string& window, double timeoutSeconds,
                                                       const std::string& saveKey) {
  // Old pictures go before the key is sent, so that one left from an earlier shot is not taken for
  // this one.
  for (const auto& name : listFolder(folder_.pictures())) unlink((folder_.pictures() + "/" + name).c_str());
  key(window, {saveKey});
  const double end = monotonicSeconds() + timeoutSeconds;
  do {
    // A name appears only for a whole file.
    for (const auto& name : listFolder(folder_.pictures())) {
      platform::RgbImage image;
      if (platform::readPng(folder_.pictures() + "/" + name, image)) {
        unlink((folder_.pictures() + "/" + name).c_str());
        return image;
      }
    }
    sleepSeconds(0.02);
  } while (monotonicSeconds() < end);
  return std::nullopt;
}

// Each turn really sends the key to the program. The deadline is checked between shots, so a shot
// that yields nothing can overrun it by printScreen's own 5 seconds, and the result is empty if
// the last shot failed.
std::optional<platform::RgbImage> Desktop::waitForScreen(const std::string& window,
                                                         const platform::RgbImage& expected,
                                                         double timeoutSeconds) {
  const double end = monotonicSeconds() + timeoutSeconds;
  std::optional<platform::RgbImage> last;
  do {
    last = printScreen(window);
    if (last && differingPixels(*last, expected) == 0) return last;
    sleepSeconds(0.3);
  } while (monotonicSeconds() < end);
  return last;
}

std::string Desktop::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, env());
}

std::string Desktop::windowName(const std::string& window) {
  std::string name = xdotool({"getwindowname", window});
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::string Desktop::waitForTitle(const std::string& window, const std::string& prefix,
                                  double timeoutSeconds) {
  const double end = monotonicSeconds() + timeoutSeconds;
  std::string name;
  do {
    name = windowName(window);
    if (name.rfind(prefix, 0) == 0) return name;
    sleepSeconds(0.05);
  } while (monotonicSeconds() < end);
  return name;
}

Desktop::Geometry Desktop::waitForSize(const std::string& window, int width, int height,
                                       double timeoutSeconds) {
  const double end = monotonicSeconds() + timeoutSeconds;
  Geometry g = geometry(window);
  while ((g.width != width || g.height != height) && monotonicSeconds() < end) {
    sleepSeconds(0.02);
    g = geometry(window);
  }
  return g;
}

platform::RgbImage Desktop::grab(const std::string& window) { return XClient(x_.display()).grab(window); }

// Compares each grab with the one about 0.1 s before it, not with the first. An empty grab has no
// lit pixel, so two failed reads in a row do not count as still; nor does a resize, for which
// differingPixels gives -1.
bool Desktop::waitForStillPicture(const std::string& window, double timeoutSeconds) {
  const double end = monotonicSeconds() + timeoutSeconds;
  platform::RgbImage last = grab(window);
  do {
    sleepSeconds(0.1);
    platform::RgbImage now = grab(window);
    const bool drawn =
        std::any_of(now.pixels.begin(), now.pixels.end(), [](std::uint32_t p) { return p != 0; });
    if (drawn && differingPixels(now, last) == 0) return true;
    last = std::move(now);
  } while (monotonicSeconds() < end);
  return false;
}

bool Desktop::waitForChange(const std::string& window, const platform::RgbImage& before,
                            double timeoutSeconds) {
  const double end = monotonicSeconds() + timeoutSeconds;
  do {
    if (differingPixels(grab(window), before) != 0) return true;
    sleepSeconds(0.02);
  } while (monotonicSeconds() < end);
  return false;
}

// For "WIDTH=640" the sign is at 5 and atoi starts at 6, giving 640. Other names are skipped, and
// with no output the fields stay 0.
Desktop::Geometry Desktop::geometry(const std::string& window) {
  Geometry g;
  std::istringstream out(xdotool({"getwindowgeometry", "--shell", window}));
  std::string line;
  while (std::getline(out, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (name == "X") g.x = value;
    if (name == "Y") g.y = value;
    if (name == "WIDTH") g.width = value;
    if (name == "HEIGHT") g.height = value;
  }
  return g;
}

host::Framebuffer toFramebuffer(const platform::RgbImage& image) {
  host::Framebuffer fb;
  // A picture taller than the work screen (a grab of a larger window) keeps to its rows.
  fb.height = std::clamp(image.height, 0, host::Framebuffer::kMaxHeight);
  fb.background = 7;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < image.width && x < host::Framebuffer::kWidth; ++x) {
      // A colour that is not in the palette keeps index 0, so blended pixels of a scaled grab lose
      // their colour here.
      std::uint8_t index = 0;
      for (std::uint8_t i = 0; i < 16; ++i)
        if (host::kEgaPalette[i] == image.at(x, y)) index = i;
      fb.pixels[static_cast<std::size_t>(y) * host::Framebuffer::kWidth + x] = index;
    }
  return fb;
}

long differingPixels(const platform::RgbImage& a, const platform::RgbImage& b) {
  // Callers must test for 0 or not 0: a "less than" check would take unequal sizes for a match.
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

}  // namespace poplab::wintest
