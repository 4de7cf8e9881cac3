# Installation of the executables and the Debian package (scripts/package runs CPack).
include(GNUInstallDirs)
# The sensor-link library is the program's own, not a system library: it goes into a private
# folder that the executables find through their run path.
set(MOMENTRIX_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/momentrix)
file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${MOMENTRIX_INSTALL_LIBDIR})
set(installed_executables momentrix-cli)
if(TARGET momentrix)
    list(APPEND installed_executables momentrix)
endif()
set_target_properties(${installed_executables} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
install(TARGETS ${installed_executables} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS senslink LIBRARY DESTINATION ${MOMENTRIX_INSTALL_LIBDIR})
install(FILES README.md docs/cli.md docs/formats.md docs/protocol.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/momentrix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME momentrix)
set(CPACK_PACKAGE_VENDOR KALDEX)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Torque sensor bench measurements")
set(CPACK_PACKAGE_DESCRIPTION
    "Momentrix reads torque sensors on serial ports, shows torque, speed and power on large\n\
indicators and a chart, and saves experiments as .tzu data files, text tables and CSV.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY momentrix)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Momentrix developers <momentrix@kaldex.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kaldex.invalid/momentrix")
# The libraries the executables link come from dpkg-shlibdeps. Qt loads its platform and media
# plugins at run time; they are in the same packages as the libraries. The seven-segment font and
# the MIME database's tools are recommended, as the program runs without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dseg, shared-mime-info, desktop-file-utils")
include(CPack)
