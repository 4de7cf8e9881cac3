# Manual pages of the installed executables, made at build time by help2man from each one's own
# --help and --version, so the page and the program cannot disagree. Compressed as Debian keeps
# them (gzip -9, without a name or a time stamp). Without help2man there are no pages.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(NOT HELP2MAN OR NOT GZIP)
    message(STATUS "help2man or gzip not found: no manual pages (scripts/bootstrap installs them)")
    return()
endif()

set(MOMENTRIX_MAN_PAGES)
function(momentrix_man_page target description)
    set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${description}
                --version-string=${PROJECT_VERSION} --output=${page} $<TARGET_FILE:${target}>
        COMMAND ${GZIP} -9nf ${page}
        DEPENDS ${target}
        COMMENT "Manual page of ${target}" VERBATIM)
    set(MOMENTRIX_MAN_PAGES ${MOMENTRIX_MAN_PAGES} ${page}.gz PARENT_SCOPE)
endfunction()

momentrix_man_page(momentrix-cli "command-line tools of the Momentrix torque sensor program")
if(TARGET momentrix)
    momentrix_man_page(momentrix "torque sensor bench measurements")
endif()
add_custom_target(man_pages ALL DEPENDS ${MOMENTRIX_MAN_PAGES})
install(FILES ${MOMENTRIX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
