# sensors.dat is generated from data/source/sensors.txt so the factory table can be reviewed and
# rebuilt; only the build tree holds the binary.
set(SENSORS_DAT_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/source/sensors.txt)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sensors.dat
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:sensors-dat-gen> ${SENSORS_DAT_SOURCE} ${CMAKE_BINARY_DIR}/sensors.dat
    DEPENDS sensors-dat-gen ${SENSORS_DAT_SOURCE}
    COMMENT "Generating sensors.dat" VERBATIM)
add_custom_target(sensors_dat ALL DEPENDS ${CMAKE_BINARY_DIR}/sensors.dat)
