// The desktop entry's action "Журнал опытов": opens the folder where fleapop and germpop keep
// their journals in the file manager, made first if no run has been kept yet.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "desktop/JournalFile.h"
#include "texts/DesktopTexts.h"

int main() {
  const std::string folder = poplab::platform::journalFolder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The folder as one argument, no shell: whatever its name, it is only a name.
  char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(folder.c_str()), nullptr};
  execvp("xdg-open", argv);
  std::fprintf(stderr, "%s\n", poplab::texts::journalFolderNotOpened(folder, errno).c_str());
  return 1;
}
