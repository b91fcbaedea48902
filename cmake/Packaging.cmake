set(CPACK_GENERATOR DEB RPM)
set(CPACK_PACKAGE_NAME poplab)
set(CPACK_PACKAGE_VENDOR "poplab")
# Who answers for the packages: the packager sets these where they publish them.
set(POPLAB_MAINTAINER "poplab maintainers <poplab@localhost>" CACHE STRING "The DEB's Maintainer")
set(POPLAB_PACKAGER "poplab maintainers <poplab@localhost>" CACHE STRING "The RPM's Packager")
set(CPACK_PACKAGE_CONTACT ${POPLAB_MAINTAINER})
include(cmake/AppStreamText.cmake)
appstream_text(${CMAKE_SOURCE_DIR}/packaging/poplab.metainfo.xml.in POPLAB_SUMMARY POPLAB_DESCRIPTION)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${POPLAB_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION ${POPLAB_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${POPLAB_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "Журнал опытов" opens the folder with xdg-open; the screen is spoken through speech-dispatcher,
# with its client library and GIO (for the screen reader's setting), which the programs open only
# when speech may be wanted. The lab itself runs without any of them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, speech-dispatcher, libspeechd2, libglib2.0-0")
# RPM: dependencies found by rpmbuild from the binaries' shared libraries; the folders every
# system has stay the system's.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE ${POPLAB_LICENSE})
set(CPACK_RPM_PACKAGE_URL ${POPLAB_HOMEPAGE})
set(CPACK_RPM_PACKAGE_GROUP "Applications/Education")
set(CPACK_RPM_PACKAGE_SUMMARY ${POPLAB_SUMMARY})
set(CPACK_RPM_PACKAGE_DESCRIPTION ${POPLAB_DESCRIPTION})
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
# The same weak dependencies as the DEB's Recommends, the opened libraries by their names as the
# distributions' packages provide them. This CPack writes no Recommends tag of its own (only
# Suggests), so the lines go into the RPM's header with the defines.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(POPLAB_RPM_LIB_MARK "()(64bit)")
else()
  set(POPLAB_RPM_LIB_MARK "")
endif()
set(CPACK_RPM_SPEC_MORE_DEFINE "Recommends: xdg-utils\nRecommends: speech-dispatcher\n\
Recommends: libspeechd.so.2${POPLAB_RPM_LIB_MARK}\nRecommends: libgio-2.0.so.0${POPLAB_RPM_LIB_MARK}")
# Nor a Packager tag: that goes there too.
string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\nPackager: ${POPLAB_PACKAGER}")
# The README, installed as the documentation, is marked as such.
set(CPACK_RPM_USER_FILELIST "%doc /usr/share/doc/poplab/README.md")
# The copyright file, the changelog (and the RPM's from it) and the manual pages.
include(cmake/Documentation.cmake)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${POPLAB_SYSTEM_DIRS})
include(CPack)
