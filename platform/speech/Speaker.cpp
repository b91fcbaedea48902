#include "platform/speech/Speaker.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/os/Locale.h"
#include "platform/os/Signals.h"
#include "platform/speech/SpeechLibraries.h"
#include "platform/speech/SpokenText.h"
#include "texts/DesktopTexts.h"

namespace poplab::platform {

namespace {

using Clock = std::chrono::steady_clock;

// After a failed connection, how long before a screen tries again.
constexpr auto kRetryAfter = std::chrono::seconds(10);
// How many pieces may wait for the thread; beyond that the oldest go.
constexpr std::size_t kMostWaiting = 64;
// How long the end of the program waits for the thread.
constexpr auto kEndWait = std::chrono::milliseconds(500);

struct Piece {
  bool interrupt = false;  // a new screen: first stop what is being said
  std::string text;
};

// The system's end requests taken on this thread while `body` runs: a service started from
// here (speech-dispatcher's autospawn) must not begin its life with them blocked.
template <typename Body>
auto withEndRequests(Body body) {
  sigset_t requests;
  sigemptyset(&requests);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&requests, sig);
  pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
  auto result = body();
  pthread_sigmask(SIG_BLOCK, &requests, nullptr);
  return result;
}

SPDConnection* connect(const SpeechdFunctions& spd) {
#if defined(__SANITIZE_ADDRESS__)
  // libspeechd 0.11 drops its first error message when its own start of the service fails
  // too: its leak, not the program's, kept out of the leak checker's report.
  __lsan::ScopedDisabler libraryLeaks;
#endif
  char* error = nullptr;
  SPDConnection* connection = withEndRequests([&spd, &error] {
    return spd.open2("poplab", "screen", nullptr, SPD_MODE_SINGLE, nullptr, /*autospawn=*/1, &error);
  });
  std::free(error);
  if (!connection) return nullptr;
  // Not handed on to the next program, which opens its own.
  fcntl(connection->socket, F_SETFD, FD_CLOEXEC);
  spd.setLanguage(connection, "ru");
  return connection;
}

// One line on stderr, whole, from this thread; a closed or full stderr is no reason to stop.
void logLine(std::string line) {
  line += '\n';
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Speech wanted, but speech-dispatcher's client cannot be loaded: said once where the user who
// started the program would look, then the program goes on silent.
const SpeechdFunctions* speechdOrSayWhy() {
  std::string why;
  const SpeechdFunctions* spd = speechdFunctions(&why);
  if (!spd)
    logLine(texts::speechUnavailable(
        program_invocation_short_name, kSpeechdFile, kSpeechdPackage, why,
        os::terminalIsRussian() ? texts::TerminalLanguage::Russian : texts::TerminalLanguage::English));
  return spd;
}

}  // namespace

struct Speaker::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Piece> waiting;
  bool off = false;        // not wanted: say() keeps nothing
  bool ending = false;     // the program ends
  bool ended = false;      // the thread is done
  std::string brokenWord;  // the last line, held until the rest of its hyphenated word comes
  std::thread thread;

  void run(const std::function<bool()>& wanted);
  void stop();
  void speak(const SpeechdFunctions& spd, SPDConnection*& connection, Clock::time_point& nextTry,
             std::deque<Piece>& pieces);
};

void Speaker::State::run(const std::function<bool()>& wanted) {
  // A write to a connection the service has closed fails with EPIPE rather than ending the
  // program; the signal it raises stays blocked on this thread.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  const SpeechdFunctions* spd = wanted() ? speechdOrSayWhy() : nullptr;
  if (!spd) return stop();
  SPDConnection* connection = nullptr;
  Clock::time_point nextTry = Clock::now();
  for (;;) {
    std::deque<Piece> pieces;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return ending || !waiting.empty(); });
      if (ending) break;
      pieces.swap(waiting);
    }
    speak(*spd, connection, nextTry, pieces);
  }
  if (connection) spd->close(connection);
  std::lock_guard lock(mutex);
  ended = true;
  changed.notify_all();
}

// Nothing is to be said: say() keeps nothing from now on, and the thread ends.
void Speaker::State::stop() {
  std::lock_guard lock(mutex);
  off = true;
  waiting.clear();
  ended = true;
  changed.notify_all();
}

void Speaker::State::speak(const SpeechdFunctions& spd, SPDConnection*& connection,
                           Clock::time_point& nextTry, std::deque<Piece>& pieces) {
  if (!connection && Clock::now() >= nextTry) {
    connection = connect(spd);
    if (!connection) nextTry = Clock::now() + kRetryAfter;
  }
  if (!connection) return;
  for (const Piece& piece : pieces) {
    const bool ok = (!piece.interrupt || spd.cancel(connection) == 0) &&
                    (piece.text.empty() || spd.say(connection, SPD_MESSAGE, piece.text.c_str()) >= 0);
    if (!ok) {
      // The service went away: this text is lost, a later one connects again.
      spd.close(connection);
      connection = nullptr;
      nextTry = Clock::now();
      return;
    }
  }
}

Speaker::Speaker(std::function<bool()> wanted) : state_(std::make_shared<State>()) {
  // The thread holds the state too: one left behind at the end still has it.
  state_->thread =
      os::threadWithoutSignals([state = state_, wanted = std::move(wanted)] { state->run(wanted); });
}

Speaker::~Speaker() {
  std::unique_lock lock(state_->mutex);
  state_->ending = true;
  state_->changed.notify_all();
  const bool ended = state_->changed.wait_for(lock, kEndWait, [this] { return state_->ended; });
  lock.unlock();
  if (ended)
    state_->thread.join();
  else
    state_->thread.detach();
}

void Speaker::say(const host::ScreenText& text) {
  Piece piece{text.newScreen, spokenText(text.lines)};
  if (!piece.interrupt && piece.text.empty()) return;
  std::lock_guard lock(state_->mutex);
  if (state_->off) return;
  // A line typed out that ends in a word hyphenated across two lines is said with the next
  // one, so that the word is heard whole. A new screen is said at once, as it stands.
  if (piece.interrupt) {
    state_->brokenWord.clear();
  } else {
    piece.text = std::exchange(state_->brokenWord, std::string()) + piece.text;
    if (endsInBrokenWord(piece.text)) {
      state_->brokenWord = piece.text.substr(0, piece.text.size() - 1);
      return;
    }
  }
  // What still waits of an earlier screen is not worth saying any more.
  if (piece.interrupt) state_->waiting.clear();
  if (state_->waiting.size() >= kMostWaiting) state_->waiting.pop_front();
  state_->waiting.push_back(std::move(piece));
  state_->changed.notify_all();
}

}  // namespace poplab::platform
