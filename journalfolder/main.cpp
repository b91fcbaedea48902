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
  // The folder as one argument, no shell: whatever its name, it is only a name.
  char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(folder.c_str()), nullptr};
  execv(opener.c_str(), argv);
  std::fprintf(stderr, "%s\n", poplab::texts::journalFolderNotOpened(folder, errno).c_str());
  return 1;
}
