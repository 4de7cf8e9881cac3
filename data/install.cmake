# `cmake --install` puts the program's own read-only files in <prefix>/share/momentrix, where an
# installed program reads them (src/core/platform/programdir.h); the files it writes go to the
# user's data folder. Settings.INI is installed as the first contents of the user's copy.
include(GNUInstallDirs)
set(MOMENTRIX_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/momentrix)
foreach(f ${SHIPPED_FILES} ${SEED_FILES})
    get_filename_component(sub ${f} DIRECTORY)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${f} DESTINATION ${MOMENTRIX_INSTALL_DATADIR}/${sub})
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/sensors.dat DESTINATION ${MOMENTRIX_INSTALL_DATADIR})

# Desktop integration: the menu entry, the icon, and the kind of a .tzu file, so that a
# double-click on one opens it in the program.
install(FILES linux/momentrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES linux/momentrix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES linux/momentrix-tzu.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME momentrix.xml)
# A plain `cmake --install` brings the new type and the menu entry into the databases the desktop
# reads, when their tools are there; a package leaves that to the triggers of those tools, and an
# install into a staging folder (DESTDIR, or CPack's) has no databases of its own to update.
install(CODE [[
    set(share "${CMAKE_INSTALL_PREFIX}/share")
    if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
        find_program(UPDATE_MIME_DATABASE update-mime-database)
        find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
        if(UPDATE_MIME_DATABASE)
            message(STATUS "Updating the MIME database in ${share}/mime")
            execute_process(COMMAND ${UPDATE_MIME_DATABASE} "${share}/mime")
        else()
            message(STATUS "update-mime-database not found: run it on ${share}/mime for .tzu files")
        endif()
        if(UPDATE_DESKTOP_DATABASE)
            message(STATUS "Updating the desktop database in ${share}/applications")
            execute_process(COMMAND ${UPDATE_DESKTOP_DATABASE} "${share}/applications")
        endif()
    endif()
]])
