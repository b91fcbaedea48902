# Puts the page's two bundled scripts into its shell where it names them, each in a script
# element of its own (a browser that cannot read the one still runs the other):
#   cmake -DSHELL=... -DSCRIPT=... -DSUPPORT=... -DOUTPUT=... -P Shell.cmake
file(READ ${SHELL} page)
file(READ ${SCRIPT} script)
file(READ ${SUPPORT} support)
foreach(part "page script" "support check")
  string(FIND "${page}" "<!-- ${part} -->" at)
  if(at LESS 0)
    message(FATAL_ERROR "${SHELL} names no place for the ${part} (<!-- ${part} -->)")
  endif()
endforeach()
string(REPLACE "<!-- page script -->" "<script>\n${script}</script>" page "${page}")
string(REPLACE "<!-- support check -->" "<script>\n${support}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
