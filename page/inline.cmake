# Puts the page's journal (its style and script) into the page's shell where the shell names
# them: cmake -DSHELL=... -DOUTPUT=... -DSTYLE=... -DSCRIPT=... -P inline.cmake
file(READ ${SHELL} page)
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
string(REPLACE "<!-- journal.css -->" "<style>\n${style}</style>" page "${page}")
string(REPLACE "<!-- journal.js -->" "<script>\n${script}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
