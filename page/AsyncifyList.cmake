# Checks the page's Asyncify remove list against the page's own objects and writes it out as
# emcc takes it (one name a line, no comments). Each name of this project's code (beginning
# "poplab") must name at least one function defined in those objects, so that a rename cannot
# silently change what is instrumented; the others name the toolchain's runtime.
#   cmake -DNM=... -DLIST=... -DOBJECTS_FILE=... -DOUTPUT=... -P AsyncifyList.cmake
# OBJECTS_FILE: the objects and libraries to look in, one a line.
file(STRINGS ${OBJECTS_FILE} objects)
execute_process(COMMAND ${NM} -C --defined-only ${objects} RESULT_VARIABLE status OUTPUT_VARIABLE symbols
                ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read the page's objects: ${error}")
endif()
set(symbols "\n${symbols}\n")

file(STRINGS ${LIST} lines ENCODING UTF-8)
set(names "")
set(stale "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" name)
  if(name STREQUAL "" OR name MATCHES "^#")
    continue()
  endif()
  string(APPEND names "${name}\n")
  if(NOT name MATCHES "^poplab")
    continue()
  endif()
  # The name as a regular expression over one line of nm's output: "*" any run of characters,
  # everything else as it is.
  string(REGEX REPLACE "([][.+?^$(){}|\\\\])" "\\\\\\1" pattern "${name}")
  string(REPLACE "*" "[^\n]*" pattern "${pattern}")
  if(NOT symbols MATCHES "\n[0-9a-fA-F]* *[TtWw] ${pattern}\n")
    string(APPEND stale "\n  ${name}")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "${LIST} names functions that the page's objects no longer define:${stale}\n"
                      "Name what the code is called now, so that the same code stays uninstrumented.")
endif()
file(WRITE ${OUTPUT}.new "${names}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
