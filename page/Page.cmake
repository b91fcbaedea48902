# The page: the three programs and the browser host in one self-contained poplab.html.
add_library(poplab_web STATIC platform/web/WebHost.cpp platform/web/DomKeys.cpp platform/web/PalettePng.cpp
  platform/web/ScreenshotRequests.cpp platform/web/PageCanvas.cpp platform/web/PageJournal.cpp)
target_link_libraries(poplab_web PUBLIC poplab_platform poplab_journal)
set_source_files_properties(platform/web/PageCanvas.cpp PROPERTIES COMPILE_OPTIONS -O3)

# The screenshot calls are called by the page only, never from C++: linked in by name, not from
# the library, which would leave them out.
add_executable(poplab page/main.cpp platform/web/PageScreenshot.cpp)
target_link_libraries(poplab PRIVATE poplab_lab poplab_web)
set_target_properties(poplab PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The shell with the journal's style and script put in.
set(POPLAB_SHELL ${CMAKE_BINARY_DIR}/shell.html)
set(POPLAB_SHELL_PARTS ${CMAKE_SOURCE_DIR}/platform/web/shell.html ${CMAKE_SOURCE_DIR}/platform/web/journal.css
  ${CMAKE_SOURCE_DIR}/platform/web/journal.js)
add_custom_command(OUTPUT ${POPLAB_SHELL}
  COMMAND ${CMAKE_COMMAND} -DSHELL=${CMAKE_SOURCE_DIR}/platform/web/shell.html -DOUTPUT=${POPLAB_SHELL}
          -DSTYLE=${CMAKE_SOURCE_DIR}/platform/web/journal.css -DSCRIPT=${CMAKE_SOURCE_DIR}/platform/web/journal.js
          -P ${CMAKE_SOURCE_DIR}/page/inline.cmake
  DEPENDS ${POPLAB_SHELL_PARTS} ${CMAKE_SOURCE_DIR}/page/inline.cmake)
add_custom_target(poplab_shell DEPENDS ${POPLAB_SHELL})
add_dependencies(poplab poplab_shell)
set(POPLAB_JS_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/library_poplab.js)
set(POPLAB_JS_JOURNAL ${CMAKE_SOURCE_DIR}/platform/web/library_journal.js)
target_link_options(poplab PRIVATE
  # (SHELL: keeps the second --js-library, which CMake would take for a repeat and drop.)
  --shell-file ${POPLAB_SHELL} "SHELL:--js-library ${POPLAB_JS_LIBRARY}" "SHELL:--js-library ${POPLAB_JS_JOURNAL}"
  # The programs wait as they did on the PC, inside their routines: their stacks are set aside
  # while the page goes back to the browser. Only what can be on the stack then needs to know
  # how; asyncify-remove.txt names what never is (drawing, strings, allocation, key mapping),
  # a third of the size otherwise.
  -sASYNCIFY -sASYNCIFY_IMPORTS=poplab_sleep -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/page/asyncify-remove.txt -sMALLOC=emmalloc
  # One file: the script and the WebAssembly inline; a new instance for every program start.
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createPoplab -sENVIRONMENT=web -sFILESYSTEM=0
  -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=ENV
  # The scaled picture is as large as the screen it is shown on, and a class's journal of
  # thousands of runs and its chart need more than the programs' 16 MB.
  -sALLOW_MEMORY_GROWTH=1)
# Debian's emscripten runs its JavaScript tools with node, which finds their modules (acorn) in
# the system's folder only when told.
find_path(POPLAB_NODE_MODULES acorn PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
if(POPLAB_NODE_MODULES)
  set(node_path ${POPLAB_NODE_MODULES})
  if(DEFINED ENV{NODE_PATH})
    set(node_path "${node_path}:$ENV{NODE_PATH}")
  endif()
  set_property(TARGET poplab PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_path})
endif()
set_property(TARGET poplab APPEND PROPERTY LINK_DEPENDS ${POPLAB_SHELL} ${POPLAB_JS_LIBRARY} ${POPLAB_JS_JOURNAL}
  ${CMAKE_SOURCE_DIR}/page/asyncify-remove.txt)
