# The page's plain C++ parts, built into the page and tested natively alike.
add_library(poplab_web_parts STATIC platform/web/DomKeys.cpp platform/web/PalettePng.cpp
  platform/web/ScreenshotRequests.cpp platform/web/PageCanvas.cpp platform/web/PageBoundary.cpp
  platform/web/ExactPicture.cpp)
target_link_libraries(poplab_web_parts PUBLIC poplab_platform)
# The picture is drawn once a frame: the fastest code, where the build is optimised.
set_source_files_properties(platform/web/PageCanvas.cpp PROPERTIES COMPILE_OPTIONS
  $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O3>)
if(NOT EMSCRIPTEN)
  return()
endif()

# The page: the three programs and the browser host in one self-contained poplab.html.
find_program(POPLAB_NODE NAMES node nodejs REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(POPLAB_ESBUILD esbuild NO_CMAKE_FIND_ROOT_PATH)
if(NOT POPLAB_ESBUILD)
  message(FATAL_ERROR "The page's script is bundled with esbuild: install the Debian package esbuild "
                      "(tools/setup.sh test does)")
endif()

add_library(poplab_web STATIC platform/web/WebHost.cpp)
target_link_libraries(poplab_web PUBLIC poplab_web_parts)
# What only the page's script calls: linked whole, as no C++ refers to it.
add_library(poplab_page_exports OBJECT platform/web/PageScreenshot.cpp platform/web/PageExactPicture.cpp
  page/PageJournal.cpp)
target_link_libraries(poplab_page_exports PUBLIC poplab_web poplab_lab)
add_executable(poplab page/main.cpp)
target_link_libraries(poplab PRIVATE poplab_page_exports poplab_lab poplab_web)
# For its smallest code (-Os) emscripten leaves inlining to its WebAssembly optimiser, which
# inlines little: what runs before the launcher's picture would be nearly 300 small functions
# (a vector's size(), std::min), each compiled by the browser on its first call while the page
# waits. The modules on that way are inlined as the compiler sees fit (a third of those
# functions, about 3 KiB more); the journal and the experiments keep the smallest code.
foreach(module poplab_host poplab_console poplab_launcher poplab_platform poplab_os poplab_lab poplab_web_parts
        poplab_web poplab)
  target_compile_options(${module} PRIVATE $<$<CONFIG:MinSizeRel>:-finline-functions>)
endforeach()
# Linked into a folder of its own: the page itself is made from it (the WebAssembly compressed).
set_target_properties(poplab PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/linked)

# The script's facts, from the programs' own tables: a tool of this build, run with node.
add_executable(labfacts page/LabFacts.cpp)
target_link_libraries(labfacts PRIVATE poplab_journal poplab_programs)
# (One file: node of today fetches a wasm file beside it by URL, which the runtime cannot.)
target_link_options(labfacts PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1)
set(POPLAB_SCRIPT_DIR ${CMAKE_BINARY_DIR}/script)
set(POPLAB_LAB_FACTS ${POPLAB_SCRIPT_DIR}/lab.js)
add_custom_command(OUTPUT ${POPLAB_LAB_FACTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${POPLAB_SCRIPT_DIR}
  COMMAND ${POPLAB_NODE} $<TARGET_FILE:labfacts> ${POPLAB_LAB_FACTS}
  DEPENDS labfacts
  COMMENT "Writing the page script's facts from the programs' tables"
  VERBATIM)

# The script in two bundles: the support check, in the syntax every browser reads, so that a
# browser that lacks what the page needs is told so; and the page, in a syntax that every
# browser passing that check reads. The shell holds both, each in a script element of its own.
file(GLOB POPLAB_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/script/*.js
  ${CMAKE_SOURCE_DIR}/page/script/*.js)
set(POPLAB_SHELL ${CMAKE_BINARY_DIR}/shell.html)
set(esbuild ${POPLAB_ESBUILD} --bundle --format=iife --minify --charset=utf8 --log-level=warning)
add_custom_command(OUTPUT ${POPLAB_SHELL}
  COMMAND ${esbuild} ${CMAKE_SOURCE_DIR}/platform/web/script/support.js --target=es5
          --outfile=${POPLAB_SCRIPT_DIR}/support.js
  COMMAND ${esbuild} ${CMAKE_SOURCE_DIR}/page/script/page.js --target=es2017 --global-name=poplabPageScript
          --alias:poplab-lab=${POPLAB_LAB_FACTS} --outfile=${POPLAB_SCRIPT_DIR}/page.js
  COMMAND ${CMAKE_COMMAND} -DSHELL=${CMAKE_SOURCE_DIR}/page/shell.html -DSCRIPT=${POPLAB_SCRIPT_DIR}/page.js
          -DSUPPORT=${POPLAB_SCRIPT_DIR}/support.js -DOUTPUT=${POPLAB_SHELL} -P ${CMAKE_SOURCE_DIR}/page/Shell.cmake
  DEPENDS ${POPLAB_SCRIPTS} ${POPLAB_LAB_FACTS} ${CMAKE_SOURCE_DIR}/page/shell.html
          ${CMAKE_SOURCE_DIR}/page/Shell.cmake
  COMMENT "Bundling the page's script"
  VERBATIM)
add_custom_target(poplab_shell DEPENDS ${POPLAB_SHELL})
add_dependencies(poplab poplab_shell)

# The programs wait as they did on the PC, inside their routines: their stacks are set aside
# while the page goes back to the browser. Only what can be on the stack then needs to know how;
# asyncify-remove.txt names what never is (drawing, strings, allocation, key mapping), a third
# of the size otherwise. Checked against the objects first (AsyncifyList.cmake).
# The objects are WebAssembly: read by emscripten's own nm (a system's binutils nm cannot, and
# LLVM's own is not on every system's path).
find_program(POPLAB_EMNM emnm HINTS ${EMSCRIPTEN_ROOT_PATH} NO_CMAKE_FIND_ROOT_PATH)
if(NOT POPLAB_EMNM)
  message(FATAL_ERROR "emscripten's emnm not found: install the Debian package emscripten")
endif()
set(POPLAB_ASYNCIFY_LIST ${CMAKE_SOURCE_DIR}/page/asyncify-remove.txt)
set(POPLAB_ASYNCIFY_REMOVE ${CMAKE_BINARY_DIR}/asyncify-remove.txt)
set(POPLAB_PAGE_LIBRARIES poplab_host poplab_console poplab_experiment poplab_launcher poplab_journal poplab_lab
  poplab_platform poplab_web_parts poplab_web)
set(page_objects "$<JOIN:$<TARGET_OBJECTS:poplab_page_exports>,\n>")
foreach(library ${POPLAB_PAGE_LIBRARIES})
  string(APPEND page_objects "\n$<TARGET_FILE:${library}>")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/page-objects.txt CONTENT "${page_objects}\n")
add_custom_command(OUTPUT ${POPLAB_ASYNCIFY_REMOVE}
  COMMAND ${CMAKE_COMMAND} -DNM=${POPLAB_EMNM} -DLIST=${POPLAB_ASYNCIFY_LIST}
          -DOBJECTS_FILE=${CMAKE_BINARY_DIR}/page-objects.txt -DOUTPUT=${POPLAB_ASYNCIFY_REMOVE}
          -P ${CMAKE_SOURCE_DIR}/page/AsyncifyList.cmake
  DEPENDS ${POPLAB_ASYNCIFY_LIST} ${CMAKE_SOURCE_DIR}/page/AsyncifyList.cmake ${POPLAB_PAGE_LIBRARIES}
          $<TARGET_OBJECTS:poplab_page_exports> ${CMAKE_BINARY_DIR}/page-objects.txt
  COMMENT "Checking the Asyncify remove list against the page's objects"
  VERBATIM)
add_custom_target(poplab_asyncify_list DEPENDS ${POPLAB_ASYNCIFY_REMOVE})
# The objects it reads are another target's: built first, also in a fresh build folder.
add_dependencies(poplab_asyncify_list poplab_page_exports ${POPLAB_PAGE_LIBRARIES})
add_dependencies(poplab poplab_asyncify_list)

set(POPLAB_JS_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/library_poplab.js)
set(POPLAB_JS_JOURNAL ${CMAKE_SOURCE_DIR}/page/library_journal.js)
target_link_options(poplab PRIVATE
  # (SHELL: keeps the second --js-library, which CMake would take for a repeat and drop.)
  --shell-file ${POPLAB_SHELL} "SHELL:--js-library ${POPLAB_JS_LIBRARY}" "SHELL:--js-library ${POPLAB_JS_JOURNAL}"
  -sASYNCIFY -sASYNCIFY_IMPORTS=poplab_sleep -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${POPLAB_ASYNCIFY_REMOVE} -sMALLOC=emmalloc -sEXPORTED_FUNCTIONS=_main,_malloc,_free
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
  set_property(TARGET poplab labfacts PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_path})
endif()
set_property(TARGET poplab APPEND PROPERTY LINK_DEPENDS ${POPLAB_SHELL} ${POPLAB_JS_LIBRARY} ${POPLAB_JS_JOURNAL}
  ${POPLAB_ASYNCIFY_REMOVE})

# The page: the linked one with its WebAssembly compressed (a third of the size), which the
# page's script unpacks.
set(POPLAB_PAGE_FILE ${CMAKE_BINARY_DIR}/poplab.html)
add_custom_command(OUTPUT ${POPLAB_PAGE_FILE}
  COMMAND ${POPLAB_NODE} ${CMAKE_SOURCE_DIR}/page/PackProgram.mjs $<TARGET_FILE:poplab> ${POPLAB_PAGE_FILE}
          ${POPLAB_ESBUILD}
  DEPENDS poplab ${CMAKE_SOURCE_DIR}/page/PackProgram.mjs
  COMMENT "Compressing the page's WebAssembly, minifying its runtime"
  VERBATIM)
add_custom_target(poplab_page ALL DEPENDS ${POPLAB_PAGE_FILE})
