# The modules every host builds, from the bottom up: the host contract, the console, the
# program table, the programs' routines, the journal's record, the lab that runs them, and what
# the hosts share. Every module names its headers from the top of the tree ("host/Host.h").

# What a program needs of the machine, and the timing rules every host follows.
add_library(poplab_host STATIC host/HostLoop.cpp)
target_include_directories(poplab_host PUBLIC ${CMAKE_SOURCE_DIR})

# The screen, keyboard and clock of the programs, and their text's code page.
add_library(poplab_console STATIC
  console/Cp866.cpp console/TextGrid.cpp console/Screen.cpp console/Keyboard.cpp console/Console.cpp ${POPLAB_GLYPHS_CPP})
target_link_libraries(poplab_console PUBLIC poplab_host)

# The three programs' names and titles (a header only).
add_library(poplab_programs INTERFACE)
target_include_directories(poplab_programs INTERFACE ${CMAKE_SOURCE_DIR})

add_library(poplab_experiment STATIC
  experiment/ExperimentProfile.cpp experiment/Memo.cpp experiment/SamplingRun.cpp experiment/ExperimentMain.cpp)
target_link_libraries(poplab_experiment PUBLIC poplab_console poplab_programs)

add_library(poplab_launcher STATIC launcher/LauncherMain.cpp)
target_link_libraries(poplab_launcher PUBLIC poplab_console poplab_programs)

# What the hosts ask of the operating system, declared in platform/os/ and implemented in one
# folder for each kind of system, which lists its sources in its Os.cmake: POSIX's for Linux and
# the page (docs/windows-host.md: the one for Windows). Every host needs the environment and the
# local time; the desktop adds its part (cmake/Desktop.cmake).
if(WIN32)
  include(platform/windows/Os.cmake)
else()
  include(platform/posix/Os.cmake)
endif()
add_library(poplab_os STATIC ${POPLAB_OS_SOURCES})
target_include_directories(poplab_os PUBLIC ${CMAKE_SOURCE_DIR})

# The journal of finished runs: the record, its CSV form, the class's chart.
add_library(poplab_journal STATIC journal/Run.cpp journal/Names.cpp journal/Csv.cpp
  journal/Chart.cpp)
target_include_directories(poplab_journal PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(poplab_journal PUBLIC poplab_os)

# The routine each program of the table runs.
add_library(poplab_lab STATIC lab/RunProgram.cpp)
target_link_libraries(poplab_lab PUBLIC poplab_experiment poplab_launcher poplab_journal)

# What the hosts share: the PC keyboard table, the picture scaler and the hand-over record.
add_library(poplab_platform STATIC platform/PcKeyboard.cpp platform/SharpScaler.cpp platform/Handover.cpp)
target_link_libraries(poplab_platform PUBLIC poplab_console poplab_os)
# The scaler runs once a frame over the whole window: the fastest code, where the build is optimised.
set_source_files_properties(platform/SharpScaler.cpp PROPERTIES COMPILE_OPTIONS
  $<$<CONFIG:Release,RelWithDebInfo>:-O3>)
