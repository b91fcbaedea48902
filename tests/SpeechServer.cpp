#include "SpeechServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace poplab::test {

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool waitFor(const std::function<bool()>& ready, double timeoutSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

SpeechServer::SpeechServer(double sayingSeconds) {
  char name[] = "/tmp/poplab-speechd-XXXXXX";
  folder_ = mkdtemp(name);
  std::filesystem::create_directories(folder_ + "/conf/modules");
  std::filesystem::create_directories(folder_ + "/log");
  writeFile(folder_ + "/conf/speechd.conf",
            "AudioOutputMethod \"libao\"\n"
            "LogDir \"" +
                folder_ +
                "/log\"\n"
                "AddModule \"file\" \"sd_generic\" \"file.conf\"\n"
                "DefaultModule file\n"
                "LanguageDefaultModule \"ru\" \"file\"\n");
  const std::string pause = sayingSeconds > 0 ? "sleep " + std::to_string(sayingSeconds) + "; " : "";
  // The module puts the text in for the first $DATA only: kept in a variable of the command.
  const std::string line = "printf '%s: %s\\\\n' \\\"$l\\\" \\\"$t\\\" >> ";
  writeFile(folder_ + "/conf/modules/file.conf", "GenericExecuteSynth \"t=\\'$DATA\\'; l=\\'$LANGUAGE\\'; " +
                                                     line + folder_ + "/begun.txt; " + pause + line +
                                                     folder_ + "/spoken.txt\"\n" +
                                                     "GenericLanguage \"ru\" \"ru\" \"utf-8\"\n"
                                                     "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
                                                     "AddVoice \"ru\" \"MALE1\" \"ru\"\n"
                                                     "AddVoice \"en\" \"MALE1\" \"en\"\n");
  writeFile(folder_ + "/.libao", "default_driver=null\n");
}

SpeechServer::~SpeechServer() {
  stop();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool SpeechServer::start() {
  const std::string socket = folder_ + "/speechd.sock";
  ::unlink(socket.c_str());
  const std::vector<std::string> argv = {POPLAB_SPEECH_DISPATCHER,
                                         "-s",
                                         "-C",
                                         folder_ + "/conf",
                                         "-c",
                                         "unix_socket",
                                         "-S",
                                         socket,
                                         "-t",
                                         "0",
                                         "-P",
                                         folder_ + "/pid"};
  // Everything the child needs is made before the fork: in a process with other threads the
  // child may only call what is safe there (no allocation, no setenv) until it runs the server.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string home = "HOME=" + folder_;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "HOME=", 5) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(home.c_str()));
  env.push_back(nullptr);
  const int log =
      ::open((folder_ + "/log/server.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  pid_ = fork();
  if (pid_ == 0) {
    ::dup2(log, 1);
    ::dup2(log, 2);
    // Only its output goes with it. Another thread's descriptors open at the fork would stay
    // open in the server for its whole life: a speaker starting a service of its own at that
    // moment (libspeechd's autospawn) waits on a pipe for its end-of-file, which then never
    // comes, and never connects to this server.
    if (::close_range(3, ~0U, 0) != 0)
      for (int fd = 3, most = static_cast<int>(::sysconf(_SC_OPEN_MAX)); fd < most; ++fd) ::close(fd);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  ::close(log);
  return waitFor(
      [&] {
        struct stat st {};
        return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
      },
      20);
}

void SpeechServer::stop() {
  if (pid_ <= 0) return;
  // The server's voice processes go with it.
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string SpeechServer::spoken() const { return readAll(folder_ + "/spoken.txt"); }
std::string SpeechServer::begun() const { return readAll(folder_ + "/begun.txt"); }

bool SpeechServer::waitForSpoken(const std::string& text, double timeoutSeconds) const {
  return waitFor([&] { return spoken().find(text) != std::string::npos; }, timeoutSeconds);
}

bool SpeechServer::waitForBegun(const std::string& text, double timeoutSeconds) const {
  return waitFor([&] { return begun().find(text) != std::string::npos; }, timeoutSeconds);
}

}  // namespace poplab::test
