# Configuring against a console font other than the pinned one stops with a message that names
# the package to install; the pinned fonts configure.
#   cmake -DSOURCE=... -DFONT_DIR=... -DWORK=... -P font_pin.cmake
set(fonts ${WORK}/fonts)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${fonts})
file(COPY ${FONT_DIR}/Uni2-VGA14.psf.gz DESTINATION ${fonts})
# Another package's 8x8 font under the name of the pinned one.
file(READ ${FONT_DIR}/FullCyrSlav-VGA8.psf.gz bytes HEX)
string(SUBSTRING "${bytes}" 0 200 head)
file(WRITE ${fonts}/FullCyrSlav-VGA8.psf.gz "${head}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DPOPLAB_FONT_DIR=${fonts}
                        -DPOPLAB_TESTS=OFF -DPOPLAB_BUILD_PAGE=OFF
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "configured with a font that is not the pinned one")
endif()
string(REPLACE "\n" " " err "${err}")
string(REGEX REPLACE " +" " " err "${err}")
if(NOT err MATCHES "FullCyrSlav-VGA8.psf.gz is not the font" OR NOT err MATCHES "console-setup-linux")
  message(FATAL_ERROR "the failure does not name the font and the package: ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
