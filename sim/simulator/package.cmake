# The voice client's installer format: a zip with package.ini at its root and the module
# under plugins/. `cmake --build build --target package` makes both packages:
# build/valdra_radio.ts3_plugin with the interface-26 module (every current client) and
# build/valdra_radio_api8.ts3_plugin with the interface-8 module (the early 3.0 clients).
# Only the stripped module goes in; its .debug file stays in the build folder.
find_program(VALDRA_ZIP zip)

# valdra_package(FILE TARGET API): makes FILE from TARGET's module, package.ini saying API.
function(valdra_package package target api)
  get_filename_component(stem ${package} NAME_WE)
  set(stage ${CMAKE_BINARY_DIR}/package_stage/${stem})
  set(VALDRA_PACKAGE_API ${api})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package.ini.in ${stage}/package.ini @ONLY)
  if(VALDRA_ZIP)
    add_custom_command(OUTPUT ${package}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/plugins ${package}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/plugins
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${stage}/plugins/
      COMMAND ${VALDRA_ZIP} -q -X -r ${package} package.ini plugins
      WORKING_DIRECTORY ${stage}
      DEPENDS ${target} $<TARGET_FILE:${target}> ${stage}/package.ini
      COMMENT "Packing ${package}"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${package}
      COMMAND ${CMAKE_COMMAND} -E echo "the plugin package needs zip (tools/setup.sh installs it)"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
  endif()
endfunction()

valdra_package(${CMAKE_BINARY_DIR}/valdra_radio.ts3_plugin valdra_radio26 26)
valdra_package(${CMAKE_BINARY_DIR}/valdra_radio_api8.ts3_plugin valdra_radio 8)
add_custom_target(package DEPENDS ${CMAKE_BINARY_DIR}/valdra_radio.ts3_plugin
                                  ${CMAKE_BINARY_DIR}/valdra_radio_api8.ts3_plugin)
