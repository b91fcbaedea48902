# The page, poplab.html, built with Debian's emscripten as a part of this build (in page/ below
# it), and installed beside the programs for teachers who hand it on. `cmake --preset web`
# builds it on its own.
find_program(POPLAB_EMCC emcc)
find_program(POPLAB_ESBUILD esbuild)
find_file(POPLAB_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
  PATHS /usr/share/emscripten/cmake/Modules/Platform /usr/lib/emscripten/cmake/Modules/Platform NO_DEFAULT_PATH)
if(POPLAB_EMCC AND POPLAB_EMSCRIPTEN_TOOLCHAIN AND POPLAB_ESBUILD)
  set(POPLAB_PAGE_DEFAULT ON)
else()
  set(POPLAB_PAGE_DEFAULT OFF)
endif()
option(POPLAB_BUILD_PAGE "Build poplab.html too (needs emscripten and esbuild)" ${POPLAB_PAGE_DEFAULT})
if(POPLAB_BUILD_PAGE)
  if(NOT POPLAB_EMSCRIPTEN_TOOLCHAIN)
    message(FATAL_ERROR "POPLAB_BUILD_PAGE needs emscripten: install the Debian package emscripten")
  endif()
  if(NOT POPLAB_ESBUILD)
    message(FATAL_ERROR "POPLAB_BUILD_PAGE needs esbuild, which bundles the page's script: install the Debian "
                        "package esbuild")
  endif()
  include(ExternalProject)
  set(POPLAB_PAGE ${CMAKE_BINARY_DIR}/page/poplab.html)
  ExternalProject_Add(page
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/page
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${POPLAB_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=MinSizeRel
               -DPOPLAB_FONT_DIR=${POPLAB_FONT_DIR}
    INSTALL_COMMAND ""
    # Its own build knows what changed in the sources. With make it shares the caller's job
    # limit (make's job server), so `-jN` holds for the page too.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${POPLAB_PAGE}
    USES_TERMINAL_BUILD ON)
  install(FILES ${POPLAB_PAGE} DESTINATION share/poplab)
else()
  message(STATUS "poplab.html not built (emscripten or esbuild not found, or POPLAB_BUILD_PAGE=OFF)")
endif()
