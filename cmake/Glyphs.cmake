# Glyph tables, made at build time from the system console fonts by a tool that runs on the
# building machine.
if(EMSCRIPTEN)
  include(ExternalProject)
  set(POPLAB_FONTGEN ${CMAKE_BINARY_DIR}/fontgen/fontgen)
  ExternalProject_Add(fontgen_native
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/fontgen
    BINARY_DIR ${CMAKE_BINARY_DIR}/fontgen
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${POPLAB_FONTGEN}
    BUILD_ALWAYS OFF)
  set(POPLAB_FONTGEN_DEPENDS fontgen_native)
else()
  add_subdirectory(tools/fontgen)
  set_target_properties(fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set(POPLAB_FONTGEN fontgen)
  set(POPLAB_FONTGEN_DEPENDS fontgen)
endif()
# The fonts are pinned by their checksums (console-setup-linux 1.221), so that every build draws
# the same pixels whatever the building machine has.
set(POPLAB_FONT_WORK ${POPLAB_FONT_DIR}/Uni2-VGA14.psf.gz)
set(POPLAB_FONT_WORK_SHA256 35572835af51920a153918f58ebf66a43dda6a22b7d31c229a7ffb662432ba61)
set(POPLAB_FONT_TITLE ${POPLAB_FONT_DIR}/FullCyrSlav-VGA8.psf.gz)
set(POPLAB_FONT_TITLE_SHA256 ced7f2cdc9025dfe0c5aa96cc081102aa12eaf5f788fccd9cafbfe1c28526009)
foreach(font WORK TITLE)
  set(path ${POPLAB_FONT_${font}})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "Missing ${path}: install the Debian package console-setup-linux")
  endif()
  file(SHA256 ${path} sum)
  if(NOT sum STREQUAL POPLAB_FONT_${font}_SHA256)
    message(FATAL_ERROR "${path} is not the font this build draws its glyphs from (SHA-256 ${sum}, "
                        "expected ${POPLAB_FONT_${font}_SHA256}): install the file of the Debian package "
                        "console-setup-linux 1.221, or point POPLAB_FONT_DIR at a folder that holds it")
  endif()
endforeach()
set(POPLAB_GLYPHS_CPP ${CMAKE_BINARY_DIR}/generated/Glyphs.cpp)
add_custom_command(
  OUTPUT ${POPLAB_GLYPHS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${POPLAB_FONTGEN} ${POPLAB_GLYPHS_CPP} ${POPLAB_FONT_WORK} ${POPLAB_FONT_TITLE}
  DEPENDS ${POPLAB_FONTGEN_DEPENDS} ${POPLAB_FONT_WORK} ${POPLAB_FONT_TITLE}
  COMMENT "Making glyph tables from the console fonts")
