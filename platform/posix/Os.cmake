# The POSIX implementation of platform/os/ (Linux; the page's emscripten takes the part every host
# needs): the sources every host needs, and the desktop's part.
set(POPLAB_OS_SOURCES Environment.cpp LocalTime.cpp)
set(POPLAB_OS_DESKTOP_SOURCES ProgramFiles.cpp ReplaceProcess.cpp Signals.cpp Wake.cpp DisplaySession.cpp
  UserFolders.cpp UserDirs.cpp WholeFile.cpp AppendFile.cpp TerminalLanguage.cpp Identity.cpp)
list(TRANSFORM POPLAB_OS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM POPLAB_OS_DESKTOP_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
