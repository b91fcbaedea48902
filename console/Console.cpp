#include "console/Console.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/ExecFailure.h"

namespace poplab::console {

Console::Console(host::Host& host, std::string moduleName)
    : screen(host), keyboard(host), host_(host), moduleName_(std::move(moduleName)) {
  host_.connect(screen.framebuffer(), keyboard);
  // The text drawn is told when the program waits (for a key, a pause) and, while it types or
  // reads the clock, line by line as each is finished.
  keyboard.beforeResting([this] { screen.tellText(true); });
  keyboard.restore(host_.handedOverKeys());
  clockOrigin_ = host_.clockOrigin();
}

float Console::clockSeconds() {
  screen.tellText(false);
  const double elapsed = host_.readClock() - clockOrigin_.monotonic;
  const double now = std::fmod(clockOrigin_.timeOfDay + elapsed, 86400.0);
  const double ticks = std::floor(now / kTickSeconds);
  return static_cast<float>(std::round(ticks * kTickSeconds * 100.0) / 100.0);
}

void Console::sleepSeconds(std::int32_t n) {
  if (n <= 0) return;
  screen.tellText(true);
  const std::int64_t ticks = 18 * std::int64_t{n} + std::llround(n / 5.0);
  host_.wait(static_cast<double>(ticks) * kTickSeconds, true);
}

void Console::seedRandom(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  std::seed_seq seq{static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
  random_.seed(seq);
}

float Console::randomUnit() {
  // 24 random bits: exactly representable in single precision, so never rounds up to 1.
  return static_cast<float>(random_() >> 8) / 16777216.0f;
}

void Console::countPaceUnits(std::int64_t passes) {
  if (passes < 1) return;
  screen.tellText(false);
  host_.wait(static_cast<double>(passes) * kPaceUnitSeconds, false);
}

std::string Console::programPath(std::string_view fileName) {
  std::string_view stem = fileName;
  if (stem.size() > 4 && stem.substr(stem.size() - 4) == ".exe") stem.remove_suffix(4);
  return "./" + std::string(stem);
}

std::string Console::openFailureText(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Path/File access error";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    default:
      return "File not found";
  }
}

std::string Console::codeLocation(const CallSite& site) {
  // The segment from the file's base name, the offset from the line: stable for a call site
  // wherever the source was built.
  std::string_view file = site.file;
  if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos)
    file.remove_prefix(slash + 1);
  unsigned segment = 0;
  for (const char ch : file) segment = (segment * 31 + static_cast<unsigned char>(ch)) & 0xFFFF;
  auto fourHexDigits = [](unsigned v) {
    char digits[8] = {};
    const auto end = std::to_chars(digits, digits + sizeof digits, v & 0xFFFF, 16).ptr;
    std::string text(4 - static_cast<std::size_t>(end - digits), '0');
    text.append(digits, end);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  return fourHexDigits(segment) + ":" + fourHexDigits(site.line);
}

int Console::carryOut(const host::ProgramEnd& end) {
  if (!end.handOver) return end.status;
  const int error = host_.replaceWith(end.handOver->path, end.handOver->keys);
  return error == 0 ? 0 : reportExecFailure(error);
}

host::ProgramEnd Console::runProgram(std::string_view fileName, CallSite site) {
  std::string path = programPath(fileName);
  const int error = host_.probeFile(path);
  if (error != 0) return reportFailure(openFailureText(error), codeLocation(site));
  host_.deliverPending();  // keys typed up to this moment go along
  return {0, host::HandOver{std::move(path), keyboard.waitingKeys()}};
}

host::ProgramEnd Console::reportFailure(const std::string& message, const std::string& location) {
  std::string name = moduleName_;
  name.resize(8, ' ');
  screen.printText("", true);
  screen.printText(message + " in module " + name + " at address " + location, true);
  screen.printText("", true);
  screen.printText("Hit any key to return to system", false);
  awaitAnswer();
  screen.printText("", true);
  return endProgram();
}

int Console::reportExecFailure(int error) {
  // What the PC wrote on its text screen after close-down, here where the program was seen.
  const host::ExecFailure failure = host::execFailureOf(error);
  screen.printText("", true);
  screen.printText(failure.code, true);
  screen.printText(failure.text, false);
  awaitAnswer();
  return 255;
}

void Console::awaitAnswer() {
  // A short pause, so that a key still held from before does not answer the report.
  screen.tellText(true);
  host_.wait(9 * kTickSeconds, false);
  keyboard.dropWaiting();
  while (keyboard.pollKey().empty()) {
  }
}

}  // namespace poplab::console
