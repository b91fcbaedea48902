# What a distribution asks of a package besides the programs: the copyright file (Debian's
# machine-readable form), the changelog, and the manual page poplab(1) in English and Russian.
# The changelog has one source, packaging/changelog, in Debian's form: the DEB carries it as
# changelog.gz, and the RPM's %changelog is made from it here. Included from Packaging.cmake,
# once the maintainer is known: the changelog's entries are signed in that name.
find_program(POPLAB_GZIP gzip REQUIRED)
if(CPACK_DEBIAN_PACKAGE_MAINTAINER)
  set(POPLAB_CHANGELOG_AUTHOR ${CPACK_DEBIAN_PACKAGE_MAINTAINER})
else()
  set(POPLAB_CHANGELOG_AUTHOR ${CPACK_PACKAGE_CONTACT})
endif()
set(POPLAB_DOC_DIR ${CMAKE_BINARY_DIR}/packaging/doc)
configure_file(packaging/copyright.in ${POPLAB_DOC_DIR}/copyright @ONLY)
configure_file(packaging/changelog ${POPLAB_DOC_DIR}/changelog @ONLY)
configure_file(packaging/poplab.1.in ${POPLAB_DOC_DIR}/man/poplab.1 @ONLY)
configure_file(packaging/poplab.ru.1.in ${POPLAB_DOC_DIR}/man/ru/poplab.1 @ONLY)

# Each entry "name (version) ...; * lines ...; -- who  Day, DD Mon YYYY ..." becomes
# "* Day Mon DD YYYY who - version-release" and its lines "- ...".
function(poplab_rpm_changelog debian rpm release)
  file(STRINGS ${debian} lines)
  set(text "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
      set(version ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  \\* (.*)")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), 0?([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      string(APPEND text "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} "
             "${CMAKE_MATCH_1} - ${version}-${release}\n${items}\n")
      set(items "")
    endif()
  endforeach()
  file(WRITE ${rpm} ${text})
endfunction()
if(NOT CPACK_RPM_PACKAGE_RELEASE)
  set(CPACK_RPM_PACKAGE_RELEASE 1)
endif()
poplab_rpm_changelog(${POPLAB_DOC_DIR}/changelog ${POPLAB_DOC_DIR}/rpm-changelog ${CPACK_RPM_PACKAGE_RELEASE})
set(CPACK_RPM_CHANGELOG_FILE ${POPLAB_DOC_DIR}/rpm-changelog)

# Compressed as the distributions keep them, without a name or a time: the same bytes each build.
set(compressed "")
foreach(file changelog man/poplab.1 man/ru/poplab.1)
  add_custom_command(OUTPUT ${POPLAB_DOC_DIR}/${file}.gz
                     COMMAND ${POPLAB_GZIP} -9nkf ${POPLAB_DOC_DIR}/${file}
                     DEPENDS ${POPLAB_DOC_DIR}/${file})
  list(APPEND compressed ${POPLAB_DOC_DIR}/${file}.gz)
endforeach()
add_custom_target(documentation ALL DEPENDS ${compressed})
install(FILES ${POPLAB_DOC_DIR}/copyright ${POPLAB_DOC_DIR}/changelog.gz DESTINATION share/doc/poplab)
install(FILES ${POPLAB_DOC_DIR}/man/poplab.1.gz DESTINATION share/man/man1)
install(FILES ${POPLAB_DOC_DIR}/man/ru/poplab.1.gz DESTINATION share/man/ru/man1)
list(APPEND POPLAB_SYSTEM_DIRS /usr/share/doc /usr/share/man /usr/share/man/man1 /usr/share/man/ru
     /usr/share/man/ru/man1)
# The RPM marks them for what they are (rpm marks the manual pages by their folder itself).
list(APPEND CPACK_RPM_USER_FILELIST "%doc /usr/share/doc/poplab/changelog.gz"
     "%license /usr/share/doc/poplab/copyright")
