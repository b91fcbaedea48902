# The page: the three programs and the browser host in one self-contained poplab.html.
add_library(poplab_web STATIC platform/web/WebHost.cpp platform/web/DomKeys.cpp platform/web/PalettePng.cpp
  platform/web/ScreenshotRequests.cpp platform/web/PageCanvas.cpp)
target_link_libraries(poplab_web PUBLIC poplab_platform)
set_source_files_properties(platform/web/PageCanvas.cpp PROPERTIES COMPILE_OPTIONS -O3)

# The screenshot calls are called by the page only, never from C++: linked in by name, not from
# the library, which would leave them out.
add_executable(poplab page/main.cpp platform/web/PageScreenshot.cpp)
target_link_libraries(poplab PRIVATE poplab_programs poplab_web)
set_target_properties(poplab PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(POPLAB_SHELL ${CMAKE_SOURCE_DIR}/platform/web/shell.html)
set(POPLAB_JS_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/library_poplab.js)
target_link_options(poplab PRIVATE
  --shell-file ${POPLAB_SHELL} --js-library ${POPLAB_JS_LIBRARY}
  # The programs wait as they did on the PC, inside their routines: their stacks are set aside
  # while the page goes back to the browser. Only what can be on the stack then needs to know
  # how; asyncify-remove.txt names what never is (drawing, strings, allocation, key mapping),
  # a third of the size otherwise.
  -sASYNCIFY -sASYNCIFY_IMPORTS=poplab_sleep -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/page/asyncify-remove.txt -sMALLOC=emmalloc
  # The scaled picture is as large as the screen it is shown on.
  -sALLOW_MEMORY_GROWTH=1
  # One file: the script and the WebAssembly inline; a new instance for every program start.
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=createPoplab -sENVIRONMENT=web -sFILESYSTEM=0
  -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=ENV)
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
set_property(TARGET poplab APPEND PROPERTY LINK_DEPENDS ${POPLAB_SHELL} ${POPLAB_JS_LIBRARY}
  ${CMAKE_SOURCE_DIR}/page/asyncify-remove.txt)
