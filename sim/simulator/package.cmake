# The voice client's installer format: a zip with package.ini at its root and the module
# under plugins/. `cmake --build build --target package` makes build/valdra_radio.ts3_plugin.
find_program(VALDRA_ZIP zip)
set(VALDRA_PACKAGE ${CMAKE_BINARY_DIR}/valdra_radio.ts3_plugin)
set(VALDRA_PACKAGE_STAGE ${CMAKE_BINARY_DIR}/package_stage)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package.ini.in ${VALDRA_PACKAGE_STAGE}/package.ini @ONLY)

if(VALDRA_ZIP)
  add_custom_command(OUTPUT ${VALDRA_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VALDRA_PACKAGE_STAGE}/plugins ${VALDRA_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VALDRA_PACKAGE_STAGE}/plugins
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:valdra_radio> ${VALDRA_PACKAGE_STAGE}/plugins/
    COMMAND ${VALDRA_ZIP} -q -X -r ${VALDRA_PACKAGE} package.ini plugins
    WORKING_DIRECTORY ${VALDRA_PACKAGE_STAGE}
    DEPENDS valdra_radio ${VALDRA_PACKAGE_STAGE}/package.ini
    COMMENT "Packing ${VALDRA_PACKAGE}"
    VERBATIM)
else()
  add_custom_command(OUTPUT ${VALDRA_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E echo "the plugin package needs zip (tools/setup.sh installs it)"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
add_custom_target(package DEPENDS ${VALDRA_PACKAGE})
