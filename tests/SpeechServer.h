// A real speech-dispatcher for one test, on a socket of its own, whose only voice writes what it
// is given to a file instead of a sound card: "<language>: <text>" a line, after `sayingSeconds`
// (a slow voice, to be interrupted). Sound goes to libao's null driver.
#pragma once

#include <sys/types.h>

#include <string>

namespace poplab::test {

class SpeechServer {
 public:
  explicit SpeechServer(double sayingSeconds = 0);
  ~SpeechServer();
  SpeechServer(const SpeechServer&) = delete;
  SpeechServer& operator=(const SpeechServer&) = delete;

  // Starts the server (again, after stop()); false if its socket did not come.
  bool start();
  // Kills it at once, as a crash would.
  void stop();
  // SPEECHD_ADDRESS for a client.
  std::string address() const { return "unix_socket:" + folder_ + "/speechd.sock"; }
  const std::string& folder() const { return folder_; }
  // What the voice has finished saying, and what it has begun to say.
  std::string spoken() const;
  std::string begun() const;
  // Waits until spoken() holds `text`; true if it came within the time.
  bool waitForSpoken(const std::string& text, double timeoutSeconds = 20) const;
  bool waitForBegun(const std::string& text, double timeoutSeconds = 20) const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

}  // namespace poplab::test
