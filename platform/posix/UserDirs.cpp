#include "platform/posix/UserDirs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace poplab::platform {

namespace {

bool isFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool consume(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// One line's value for the key, or nothing when the line is another key's or not well formed.
std::optional<std::string> lineValue(std::string_view line, std::string_view key, const std::string& home) {
  line = skipBlanks(line);
  if (!consume(line, key)) return std::nullopt;
  line = skipBlanks(line);
  if (!consume(line, "=")) return std::nullopt;
  line = skipBlanks(line);
  if (!consume(line, "\"")) return std::nullopt;
  std::string value;
  if (consume(line, "$HOME")) {
    // "$HOME" alone or "$HOME/..." only: "$HOMEWORK" is no folder of the home.
    if (!line.empty() && line.front() != '/' && line.front() != '"') return std::nullopt;
    value = home;
  } else if (line.empty() || line.front() != '/') {
    return std::nullopt;  // relative: ignored
  }
  bool closed = false;
  while (!line.empty()) {
    char c = line.front();
    line.remove_prefix(1);
    if (c == '"') {
      closed = true;
      break;
    }
    if (c == '\\') {
      if (line.empty()) return std::nullopt;
      c = line.front();
      line.remove_prefix(1);
    }
    value += c;
  }
  if (!closed) return std::nullopt;
  // "$HOME/" (how a folder turned off is written) is the home itself.
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return value;
}

// A base folder of the desktop's: the variable's value if it is an absolute path (only those
// count, as the desktop's base folders say), else `fallback` in the home folder.
std::string baseFolder(const char* variable, const std::string& home, const char* fallback) {
  if (const char* c = std::getenv(variable); c && c[0] == '/') return std::string(c);
  return home + "/" + fallback;
}

std::string configHome(const std::string& home) { return baseFolder("XDG_CONFIG_HOME", home, ".config"); }

// The text of `path` when it is a plain file, read without ever waiting (a FIFO or a device
// there is passed over); at most 64 KB, far more than the few lines such a file holds.
std::optional<std::string> plainFileText(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.emplace();
    char buffer[4096];
    while (text->size() < 64 * 1024) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return text;
}

}  // namespace

std::string homeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
  return std::string(".");
}

std::string cacheHome() { return baseFolder("XDG_CACHE_HOME", homeDir(), ".cache"); }

std::optional<std::string> userDirFromText(std::string_view text, std::string_view xdgName,
                                           const std::string& home) {
  const std::string key = "XDG_" + std::string(xdgName) + "_DIR";
  std::optional<std::string> found;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (auto value = lineValue(line, key, home)) found = std::move(value);  // the last line counts
  }
  return found;
}

std::string userDir(std::string_view xdgName, std::string_view fallbackName) {
  const std::string key = "XDG_" + std::string(xdgName) + "_DIR";
  // Only an absolute path counts, as xdg-user-dirs takes it: "-x" or "Документы" is no folder.
  if (const char* e = std::getenv(key.c_str()); e && e[0] == '/') return std::string(e);
  const std::string home = homeDir();
  if (const auto text = plainFileText(configHome(home) + "/user-dirs.dirs"))
    if (auto dir = userDirFromText(*text, xdgName, home)) return *dir;
  const std::string fallback = home + "/" + std::string(fallbackName);
  if (isFolder(fallback)) return fallback;
  return home;
}

}  // namespace poplab::platform
