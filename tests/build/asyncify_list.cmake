# The page's Asyncify list is checked against the objects it names functions of: a name of this
# project's code that matches no function stops the build and is named; the rest (the
# toolchain's names, comments) pass, and the list comes out as emcc takes it.
#   cmake -DNM=... -DLIBRARY=<an archive of poplab::journal> -DWORK=... -P asyncify_list.cmake
set(check ${CMAKE_CURRENT_LIST_DIR}/../../page/AsyncifyList.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/objects.txt "${LIBRARY}\n")

function(check_list names)
  file(WRITE ${WORK}/list.txt "${names}")
  file(REMOVE ${WORK}/out.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DLIST=${WORK}/list.txt -DOBJECTS_FILE=${WORK}/objects.txt
                          -DOUTPUT=${WORK}/out.txt -P ${check}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  set(status ${status} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Names as they are: whole names, "*" anywhere, brackets and spaces as they are.
check_list("# a comment\n\nstd::*\npoplab::journal::*\npoplab::journal::localStampNow()\npoplab::journal::(anonymous namespace)::*\n")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a list of names that exist was refused: ${err}")
endif()
file(READ ${WORK}/out.txt out)
if(NOT out STREQUAL "std::*\npoplab::journal::*\npoplab::journal::localStampNow()\npoplab::journal::(anonymous namespace)::*\n")
  message(FATAL_ERROR "the list as emcc takes it is not the names alone: ${out}")
endif()

# A renamed function, part of a name, a name without its parameters: each stale, each named.
foreach(stale "poplab::journal::localStampLater*" "poplab::journal::localStampNo" "poplab::journal::localStampNow")
  check_list("poplab::journal::*\n${stale}\n")
  string(REPLACE "\n" " " err "${err}")
  string(REGEX REPLACE " +" " " err "${err}")
  if(status EQUAL 0 OR EXISTS ${WORK}/out.txt OR NOT err MATCHES "no longer define")
    message(FATAL_ERROR "the stale name ${stale} passed: ${err}")
  endif()
  string(FIND "${err}" "${stale}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the failure does not name ${stale}: ${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
