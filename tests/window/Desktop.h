// Real programs in a real window: an Xvfb display, program processes on it, keys sent with
// xdotool and screens read from the PNG files that PrintScreen saves.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "platform/Png.h"

namespace poplab::wintest {

// Runs a command to its end; returns its standard output. `status` gets the exit status.
std::string runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int* status = nullptr);
void sleepSeconds(double s);
double monotonicSeconds();
// A wrapper that runs a program as an ordinary user (65534) when the tests run as root, which
// may open and run anything and for which libX11 keeps no compiled compose table; else none.
std::vector<std::string> asUser();

// A private X display for one test, with a window manager.
class Xvfb {
 public:
  explicit Xvfb(bool windowManager = true, int width = 1280, int height = 1024);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }
  // On a display made without one: starts the window manager now and returns at once, as a
  // session script's "evilwm &" does.
  void startWindowManager();

 private:
  pid_t pid_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
};

// A folder for one test with the three programs in it (or only those asked for), and a
// pictures folder for screenshots.
class LabFolder {
 public:
  explicit LabFolder(const std::vector<std::string>& programs = {"start", "fleapop", "germpop"});
  ~LabFolder();
  const std::string& path() const { return path_; }
  std::string pictures() const { return path_ + "/pictures"; }

 private:
  std::string path_;
};

// One program process started in a folder on a display.
class Program {
 public:
  // `wrapper`: a command the program runs under; `env`: NAME=value settings added to its own, a
  // bare NAME to leave that one out.
  Program(const Xvfb& x, const LabFolder& folder, const std::string& file,
          const std::vector<std::string>& wrapper = {}, const std::vector<std::string>& env = {});
  ~Program();
  pid_t pid() const { return pid_; }
  // The exit status once it has ended within the time, else nothing.
  std::optional<int> waitForExit(double timeoutSeconds);
  // Once it has ended: whether a signal killed it (rather than its own exit).
  bool killedBySignal() const { return killed_; }
  std::string stderrText() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  bool killed_ = false;
  std::string stderrPath_;
};

// Keys and screens on a display, as a person would use them.
class Desktop {
 public:
  Desktop(const Xvfb& x, const LabFolder& folder) : x_(x), folder_(folder) {}
  // The window of the program of this file name (the instance part of its X class), waiting up
  // to the timeout.
  std::string waitForWindow(const std::string& program, double timeoutSeconds = 10);
  // Focuses the window and types key names as xdotool knows them ("space", "2", "F1", "Shift_L").
  void key(const std::string& window, const std::vector<std::string>& keys, int delayMs = 30);
  // Presses PrintScreen (or another key that saves the screen) and reads the PNG it saves.
  std::optional<platform::RgbImage> printScreen(const std::string& window, double timeoutSeconds = 5,
                                                const std::string& key = "Print");
  // Takes screenshots until one equals `expected` or the time is up; returns the last one.
  std::optional<platform::RgbImage> waitForScreen(const std::string& window,
                                                  const platform::RgbImage& expected, double timeoutSeconds);
  std::vector<std::string> env() const;
  // The window's title (UTF-8), and where it stands and how big it is.
  std::string windowName(const std::string& window);
  // Waits for the title to begin with `prefix`; returns the last title seen.
  std::string waitForTitle(const std::string& window, const std::string& prefix, double timeoutSeconds);
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Geometry geometry(const std::string& window);
  // Waits until the window is `width` x `height`; its geometry then (another if the time ran out).
  Geometry waitForSize(const std::string& window, int width, int height, double timeoutSeconds = 5);
  // The window's pixels as shown, scaled, bars and all.
  platform::RgbImage grab(const std::string& window);
  // Waits until the window shows a picture (not all black) that holds still for a moment;
  // true if it came within the time.
  bool waitForStillPicture(const std::string& window, double timeoutSeconds = 10);
  // Waits until the window's pixels differ from `before`; true if they did within the time.
  bool waitForChange(const std::string& window, const platform::RgbImage& before, double timeoutSeconds = 10);
  // Runs xdotool with these arguments on this display.
  std::string xdotool(const std::vector<std::string>& args);

 private:
  const Xvfb& x_;
  const LabFolder& folder_;
};

// A screenshot as a framebuffer of palette indices (light grey as the background), so that
// the text helpers can read it.
host::Framebuffer toFramebuffer(const platform::RgbImage& image);
// How many pixels differ.
long differingPixels(const platform::RgbImage& a, const platform::RgbImage& b);

}  // namespace poplab::wintest
