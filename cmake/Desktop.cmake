# The desktop: the window host and what it asks of the system, the headless host, the icon, the
# three programs and the tools built with them.
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
option(POPLAB_X11
  "Use X11 where it is found (the window's real place, titles for older window managers, kiosks)" ON)
if(POPLAB_X11)
  find_package(X11)
endif()

# PNG files of the framebuffer, with libpng.
add_library(poplab_png STATIC platform/Png.cpp)
target_link_libraries(poplab_png PUBLIC poplab_platform PNG::PNG)

# The desktop's part of the operating system (platform/os/): program files and the hand-over to
# the next one, signals, sleeping until something is ready, the display the session names, the
# user's folders, files written whole and files appended to under a lock, the terminal's language.
find_package(Threads REQUIRED)
target_sources(poplab_os PRIVATE ${POPLAB_OS_DESKTOP_SOURCES})
target_link_libraries(poplab_os PUBLIC Threads::Threads)

# Every text the desktop shows besides the programs' screens, in one place; it needs nothing.
add_library(poplab_desktop_texts STATIC texts/DesktopTexts.cpp)
target_include_directories(poplab_desktop_texts PUBLIC ${CMAKE_SOURCE_DIR})

# The desktop's files: screenshots saved whole, off the window's thread by the background worker
# the journal's file uses too. Neither SDL nor the system.
add_library(poplab_files STATIC platform/files/ScreenshotFile.cpp platform/files/ScreenshotWriter.cpp
  platform/files/BackgroundWorker.cpp)
target_link_libraries(poplab_files PUBLIC poplab_platform poplab_png poplab_desktop_texts Threads::Threads)

# The screen's text spoken through speech-dispatcher, when the desktop's screen reader is on
# (GSettings) or the user asks for it. libspeechd and GIO are opened at run time, only when speech
# may be wanted, not linked: their headers only.
pkg_check_modules(SPEECHD REQUIRED speech-dispatcher)
pkg_check_modules(GIO REQUIRED gio-2.0)
add_library(poplab_speech STATIC platform/speech/Speaker.cpp platform/speech/SpokenText.cpp
  platform/speech/ScreenReaderSetting.cpp platform/speech/SpeechLibraries.cpp)
target_include_directories(poplab_speech SYSTEM PRIVATE ${SPEECHD_INCLUDE_DIRS} ${GIO_INCLUDE_DIRS})
target_compile_options(poplab_speech PRIVATE ${SPEECHD_CFLAGS_OTHER} ${GIO_CFLAGS_OTHER})
target_link_libraries(poplab_speech PUBLIC poplab_platform poplab_os PRIVATE poplab_desktop_texts ${CMAKE_DL_LIBS})

# The window system underneath SDL: X11's where the build has it, else SDL alone.
if(X11_FOUND)
  set(POPLAB_WINDOW_SYSTEM x11)
  add_library(poplab_window_system STATIC platform/x11/X11WindowSystem.cpp)
  target_link_libraries(poplab_window_system PUBLIC poplab_platform PkgConfig::SDL2 PRIVATE poplab_os X11::X11)
else()
  set(POPLAB_WINDOW_SYSTEM plain)
  message(STATUS "X11 not used: the window host speaks SDL alone")
  add_library(poplab_window_system STATIC platform/sdl/PlainWindowSystem.cpp)
  target_link_libraries(poplab_window_system PUBLIC poplab_platform PkgConfig::SDL2)
endif()

add_library(poplab_sdl STATIC platform/sdl/SdlHost.cpp platform/sdl/SdlWindow.cpp platform/sdl/WindowPicture.cpp
  platform/sdl/WindowFit.cpp platform/sdl/MarginNote.cpp)
target_link_libraries(poplab_sdl PUBLIC poplab_platform poplab_files poplab_window_system PkgConfig::SDL2)

add_library(poplab_headless STATIC platform/headless/HeadlessHost.cpp)
target_link_libraries(poplab_headless PUBLIC poplab_platform poplab_experiment poplab_journal)

# The application icon, drawn by the programs' own console on the headless host at build time:
# PNG files for the desktop, and the window's icon as data the programs carry.
add_library(poplab_appicon STATIC appicon/AppIcon.cpp)
target_link_libraries(poplab_appicon PUBLIC poplab_console poplab_headless poplab_png)
add_executable(icongen tools/icongen/main.cpp)
target_link_libraries(icongen PRIVATE poplab_appicon)
set(POPLAB_ICON_SIZES 32 48 64 128 256)
set(POPLAB_ICONS)
foreach(size ${POPLAB_ICON_SIZES})
  list(APPEND POPLAB_ICONS ${CMAKE_BINARY_DIR}/icons/${size}.png)
endforeach()
set(POPLAB_WINDOW_ICON_CPP ${CMAKE_BINARY_DIR}/generated/WindowIcon.cpp)
add_custom_command(
  OUTPUT ${POPLAB_ICONS} ${POPLAB_WINDOW_ICON_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons ${CMAKE_BINARY_DIR}/generated
  COMMAND icongen ${CMAKE_BINARY_DIR}/icons ${POPLAB_ICON_SIZES}
  COMMAND icongen --window-icon ${POPLAB_WINDOW_ICON_CPP}
  DEPENDS icongen
  COMMENT "Drawing the application icon")
add_custom_target(icons ALL DEPENDS ${POPLAB_ICONS})
add_library(poplab_window_icon STATIC ${POPLAB_WINDOW_ICON_CPP})
target_link_libraries(poplab_window_icon PUBLIC poplab_platform)
# One target draws the icon: two that both made it would write the same files at once under -j.
add_dependencies(poplab_window_icon icons)

# The three desktop programs: one main each, all of them the same window around another program.
add_library(poplab_desktop STATIC desktop/DesktopMain.cpp desktop/JournalFile.cpp)
target_include_directories(poplab_desktop PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(poplab_desktop PUBLIC poplab_lab poplab_files PRIVATE poplab_sdl poplab_speech poplab_window_icon)
foreach(program start fleapop germpop)
  add_executable(${program} ${program}/main.cpp)
  target_link_libraries(${program} PRIVATE poplab_desktop)
endforeach()

# The README's pictures, made with the real code (tools/make-screenshots.sh).
add_executable(screenshots tools/screenshots/main.cpp)
target_link_libraries(screenshots PRIVATE poplab_lab poplab_headless poplab_png)

# The desktop entry's "Журнал опытов": the journals' folder in the file manager.
add_executable(journal-folder journalfolder/main.cpp)
target_link_libraries(journal-folder PRIVATE poplab_desktop)

# A class's journals made by the real programs, for the README's picture and the page's benchmark.
add_executable(classjournal tools/classjournal/main.cpp)
target_link_libraries(classjournal PRIVATE poplab_lab poplab_headless poplab_journal)
