# Installation of the executables and the Debian package (scripts/package runs CPack).
include(GNUInstallDirs)
# The sensor-link library is the program's own, not a system library: it goes into a private
# folder that the executables find through their run path. On Debian that is the multiarch folder
# of the package (/usr/lib/x86_64-linux-gnu/momentrix) whatever the configured prefix, which also
# keeps CPack from calling ldconfig for a library no other program links.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(MOMENTRIX_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/momentrix)
else()
    set(MOMENTRIX_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/momentrix)
endif()
file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${MOMENTRIX_INSTALL_LIBDIR})
set(installed_executables momentrix-cli)
if(TARGET momentrix)
    list(APPEND installed_executables momentrix)
endif()
set_target_properties(${installed_executables} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
install(TARGETS ${installed_executables} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS senslink LIBRARY DESTINATION ${MOMENTRIX_INSTALL_LIBDIR})
install(FILES README.md docs/cli.md docs/formats.md docs/protocol.md data/linux/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/momentrix)
include(cmake/manpages.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME momentrix)
set(CPACK_PACKAGE_VENDOR KALDEX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Torque sensor bench measurements")
# Lines of the long description stay below 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Momentrix reads torque sensors on serial ports, shows torque, speed and\n\
power on large indicators and a chart, and saves experiments as .tzu data\n\
files, text tables and CSV.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY momentrix)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Momentrix developers <momentrix@kaldex.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kaldex.invalid/momentrix")
# A native package's change log, compressed as Debian keeps it; its date is SOURCE_DATE_EPOCH's
# when that is set, so a rebuild of one commit gives the same file.
string(TIMESTAMP MOMENTRIX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(cmake/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
if(GZIP)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
        COMMAND ${GZIP} -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
        DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog VERBATIM)
    add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
    install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/momentrix)
endif()
# The libraries the executables link come from dpkg-shlibdeps. Qt loads its platform and media
# plugins at run time; they are in the same packages as the libraries. The seven-segment font and
# the MIME database's tools are recommended, as the program runs without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dseg, shared-mime-info, desktop-file-utils")
include(CPack)
