// The desktop entry's action "Журнал опытов": opens the folder where fleapop and germpop keep
// their journals in the file manager, made first if no run has been kept yet.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/JournalFile.h"
#include "texts/DesktopTexts.h"

namespace {

// The file `name` that execvp() would run, searched the same way along PATH (an empty entry is
// the current folder; no PATH at all is the system's default), or "" when there is none.
std::string programOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path ? path : "/bin:/usr/bin";
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string_view folder = folders.substr(start, end - start);
    std::string file = folder.empty() ? "." : std::string(folder);
    file += '/';
    file += name;
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return file;
    if (end == folders.size()) return {};
    start = end + 1;
  }
}

// The folder as a file:// address: every byte but letters, digits, "/" and "-._~" written as
// %XX, so no name (one beginning with "-", one that looks like a web address) reads as anything
// but this folder.
std::string fileAddress(std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string address = "file://";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '/' || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      address += c;
    } else {
      address += '%';
      address += hex[b >> 4];
      address += hex[b & 15];
    }
  }
  return address;
}

}  // namespace

int main() {
  const std::string folder = poplab::platform::journalFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Looked for first: a system without xdg-utils gets told so, not an error about the folder.
  const std::string opener = programOnPath("xdg-open");
  if (opener.empty()) {
    std::fprintf(stderr, "%s\n", poplab::texts::journalFolderNoOpener(folder).c_str());
    return 1;
  }
  // One argument, no shell, an address that can only be this folder.
  const std::string address = fileAddress(folder);
  char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()), nullptr};
  execv(opener.c_str(), argv);
  std::fprintf(stderr, "%s\n", poplab::texts::journalFolderNotOpened(folder, errno).c_str());
  return 1;
}
