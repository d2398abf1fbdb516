# The voice client's installer format: a zip with package.ini at its root and the module
# under plugins/. `cmake --build build --target package` makes both packages:
# build/valdra_radio.ts3_plugin with the interface-26 modules (every current client: Linux, and
# 64- and 32-bit Windows when they are built) and build/valdra_radio_api8.ts3_plugin with the
# interface-8 module (the early 3.0 clients, Linux). Only the stripped modules go in; their
# .debug files stay in the build folders. The installer takes deflate and ASCII names only.
find_program(VALDRA_ZIP zip)

# valdra_package(FILE TARGET API [PLATFORM MODULE DEPENDENCY]...): makes FILE from TARGET's
# module and those of other platforms, package.ini saying API and the platforms.
function(valdra_package package target api)
  get_filename_component(stem ${package} NAME_WE)
  set(stage ${CMAKE_BINARY_DIR}/package_stage/${stem})
  set(VALDRA_PACKAGE_API ${api})
  set(VALDRA_PACKAGE_PLATFORMS linux_amd64)
  set(copies "")
  set(depends "")
  set(others ${ARGN})
  while(others)
    list(POP_FRONT others platform module dependency)
    string(APPEND VALDRA_PACKAGE_PLATFORMS ", ${platform}")
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${module} ${stage}/plugins/)
    # The module's file too: its build is another project's, whose target alone would not
    # repack a module rebuilt.
    list(APPEND depends ${dependency} ${module})
  endwhile()
  # package.ini says the version the build carries, known only when it builds: configured here
  # with the version left to fill in, then filled in at each build that changes it.
  set(VALDRA_PACKAGE_VERSION "@VALDRA_PACKAGE_VERSION@")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package.ini.in ${stage}/package.ini.in @ONLY)
  add_custom_command(OUTPUT ${stage}/package.ini
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${stage}/package.ini.in -DOUTPUT=${stage}/package.ini
            -DVERSION_FILE=${VALDRA_VERSION_DIR}/version.txt -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package_ini.cmake
    DEPENDS ${stage}/package.ini.in ${VALDRA_VERSION_DIR}/version.txt valdra_version
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package_ini.cmake
    VERBATIM)
  if(VALDRA_ZIP)
    add_custom_command(OUTPUT ${package}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/plugins ${package}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/plugins
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${stage}/plugins/
      ${copies}
      COMMAND ${VALDRA_ZIP} -q -X -Z deflate -r ${package} package.ini plugins
      WORKING_DIRECTORY ${stage}
      DEPENDS ${target} $<TARGET_FILE:${target}> ${stage}/package.ini ${depends}
      COMMENT "Packing ${package}"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${package}
      COMMAND ${CMAKE_COMMAND} -E echo "the plugin package needs zip (tools/setup.sh installs it)"
      COMMAND ${CMAKE_COMMAND} -E false
      VERBATIM)
  endif()
endfunction()

set(VALDRA_WINDOWS_MODULES "")
if(VALDRA_WINDOWS)
  set(VALDRA_WINDOWS_MODULES win64 ${VALDRA_DLL_win64} valdra_win64 win32 ${VALDRA_DLL_win32} valdra_win32)
endif()
valdra_package(${CMAKE_BINARY_DIR}/valdra_radio.ts3_plugin valdra_radio26 26 ${VALDRA_WINDOWS_MODULES})
valdra_package(${CMAKE_BINARY_DIR}/valdra_radio_api8.ts3_plugin valdra_radio 8)
add_custom_target(package DEPENDS ${CMAKE_BINARY_DIR}/valdra_radio.ts3_plugin
                                  ${CMAKE_BINARY_DIR}/valdra_radio_api8.ts3_plugin)
