# The folders' floors, from the bottom up: a file includes only from its own folder or from a
# folder on a lower floor, so no include runs back up and none goes round in a circle. Every
# folder of the program's code has a floor here; a new folder must be given one.
#   cmake -DSOURCE=<top of the tree> -P layers.cmake
set(rooms
  host=0 platform/os=0 texts=0
  console=1
  programs=2 journal=2
  experiment=3 launcher=3
  lab=4
  platform=5
  platform/posix=6 platform/files=6 platform/speech=6
  platform/sdl=7 platform/web=7 platform/headless=7
  appicon=8 page=8 platform/x11=8
  desktop=9
  start=10 fleapop=10 germpop=10 journalfolder=10 tools=10 tests=10
  bench=11)

# The room of a path: the longest room name that is a prefix of its folder. Sets `room` and
# `floor`, both empty for none.
function(room_of path)
  set(best "")
  set(bestFloor "")
  foreach(entry ${rooms})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 level)
    string(LENGTH "${name}" n)
    string(LENGTH "${best}" b)
    if((path MATCHES "^${name}/") AND n GREATER b)
      set(best ${name})
      set(bestFloor ${level})
    endif()
  endforeach()
  set(room "${best}" PARENT_SCOPE)
  set(floor "${bestFloor}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*.h ${SOURCE}/*.cpp)
set(faults "")
foreach(file ${sources})
  if(file MATCHES "^(build|\\.git)/|/node_modules/")
    continue()
  endif()
  room_of(${file})
  if(room STREQUAL "")
    string(APPEND faults "  ${file}: its folder has no floor\n")
    continue()
  endif()
  set(fromRoom ${room})
  set(fromFloor ${floor})
  file(STRINGS ${SOURCE}/${file} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
    if(NOT target MATCHES "/")
      continue()  # beside the file itself, or made by the build
    endif()
    room_of(${target})
    if(room STREQUAL "")
      continue()  # a library's header or a generated file
    endif()
    if(NOT room STREQUAL fromRoom AND NOT floor LESS fromFloor)
      string(APPEND faults "  ${file} (${fromRoom}, floor ${fromFloor}) includes ${target} (${room}, floor ${floor})\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that run up or across the floors:\n${faults}")
endif()
