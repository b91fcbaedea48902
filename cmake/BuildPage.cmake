# Builds poplab.html with its own preset (Debian's emscripten) from inside the native build,
# with as many jobs as the caller of the native build allowed: $CMAKE_BUILD_PARALLEL_LEVEL, else
# make's -jN, else one job under a make given no -j, else the number of cores.
#   cmake -DSOURCE_DIR=... -P BuildPage.cmake
set(flags "$ENV{MAKEFLAGS}")
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL} AND "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" MATCHES "^[1-9][0-9]*$")
  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
elseif(flags MATCHES "(^| )-j([1-9][0-9]*)( |$)")
  set(jobs ${CMAKE_MATCH_2})
elseif(DEFINED ENV{MAKELEVEL} AND NOT flags MATCHES "(^| )-j( |$)")
  set(jobs 1)
else()
  cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
message(STATUS "poplab.html, parallel jobs: ${jobs}")
# The inner build is a build of its own: it gets no part of the outer make's settings.
set(clean ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MAKELEVEL --unset=MFLAGS)
execute_process(COMMAND ${clean} ${CMAKE_COMMAND} --preset web WORKING_DIRECTORY ${SOURCE_DIR}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${clean} ${CMAKE_COMMAND} --build --preset web --parallel ${jobs}
                WORKING_DIRECTORY ${SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
