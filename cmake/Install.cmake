# Installing: the three programs side by side, a command that starts the launcher among them,
# a desktop entry, the icon and what software centres read (AppStream). The names under which
# it is published are settings: the owners set them where they publish it.
set(POPLAB_APP_ID io.github.poplab.poplab CACHE STRING "Reverse-DNS id of the application (desktop entry, AppStream)")
set(POPLAB_HOMEPAGE https://github.com/poplab/poplab CACHE STRING "Where the project is published")
set(POPLAB_SCREENSHOTS https://raw.githubusercontent.com/poplab/poplab/main/docs/screenshots
    CACHE STRING "Where the README's screenshots are published")
set(POPLAB_LICENSE LicenseRef-proprietary CACHE STRING "SPDX licence expression of the project")
set(POPLAB_PROGRAM_DIR lib/poplab)
set(POPLAB_BIN_TO_PROGRAMS ../lib/poplab)
configure_file(packaging/poplab.in ${CMAKE_BINARY_DIR}/packaging/poplab @ONLY)
configure_file(packaging/poplab.desktop.in ${CMAKE_BINARY_DIR}/packaging/${POPLAB_APP_ID}.desktop @ONLY)
configure_file(packaging/poplab.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/${POPLAB_APP_ID}.metainfo.xml @ONLY)
install(TARGETS start fleapop germpop journal-folder RUNTIME DESTINATION ${POPLAB_PROGRAM_DIR})
# A stripped install (the packages) also drops the compilers' version notes (.comment), which
# strip keeps and nothing reads.
if(CMAKE_OBJCOPY)
  foreach(program start fleapop germpop journal-folder)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${POPLAB_PROGRAM_DIR}/$<TARGET_FILE_NAME:${program}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endforeach()
endif()
# The README, as the packages' documentation.
install(FILES README.md DESTINATION share/doc/poplab)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/poplab DESTINATION bin)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${POPLAB_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${POPLAB_APP_ID}.metainfo.xml DESTINATION share/metainfo)
set(POPLAB_SYSTEM_DIRS /usr/share/applications /usr/share/metainfo /usr/share/icons /usr/share/icons/hicolor)
foreach(size ${POPLAB_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${POPLAB_APP_ID}.png)
  list(APPEND POPLAB_SYSTEM_DIRS /usr/share/icons/hicolor/${size}x${size} /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()

# The way back from `cmake --install`: `cmake --build <build> --target uninstall`.
configure_file(cmake/Uninstall.cmake.in ${CMAKE_BINARY_DIR}/cmake_uninstall.cmake @ONLY)
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -P ${CMAKE_BINARY_DIR}/cmake_uninstall.cmake
                  COMMENT "Removing what cmake --install put in place")
