# The hardening the distribution builds its own packages with (fortify, stack protector,
# -z relro -z now), from dpkg-buildflags where it is present. Put in front of the build type's
# flags, so the Release optimisation stays what decides; _FORTIFY_SOURCE needs that optimisation.
option(POPLAB_DISTRO_FLAGS "Compile and link with the distribution's build flags (dpkg-buildflags)" OFF)
if(NOT POPLAB_DISTRO_FLAGS OR EMSCRIPTEN)
  return()
endif()
find_program(POPLAB_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT POPLAB_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the compiler's own flags only")
  return()
endif()
foreach(name CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${POPLAB_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE POPLAB_DISTRO_${name} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
message(STATUS "Distribution's build flags: ${POPLAB_DISTRO_CPPFLAGS} ${POPLAB_DISTRO_CXXFLAGS} | ${POPLAB_DISTRO_LDFLAGS}")
string(PREPEND CMAKE_CXX_FLAGS "${POPLAB_DISTRO_CPPFLAGS} ${POPLAB_DISTRO_CXXFLAGS} ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${POPLAB_DISTRO_LDFLAGS} ")
string(PREPEND CMAKE_SHARED_LINKER_FLAGS "${POPLAB_DISTRO_LDFLAGS} ")
