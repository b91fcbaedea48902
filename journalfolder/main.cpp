// The desktop entry's action "Журнал опытов": opens the folder where fleapop and germpop keep
// their journals in the file manager, made first if no run has been kept yet.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "desktop/JournalFile.h"

int main() {
  const std::string folder = poplab::platform::journalFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The folder as one argument, no shell: whatever its name, it is only a name.
  char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(folder.c_str()), nullptr};
  execvp("xdg-open", argv);
  std::fprintf(stderr, "poplab: не удалось открыть папку журнала %s: %s\n", folder.c_str(),
               std::strerror(errno));
  return 1;
}
