# The Windows build (included by the top-level CMakeLists.txt when cross-building): the
# interface-26 module for one bitness, on the core, the radios' mixer and the Win32 services,
# and the programs that test it under Wine.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VALDRA_WINDOWS_PLATFORM win64)
else()
  set(VALDRA_WINDOWS_PLATFORM win32)
endif()

# The client drops a plugin that needs a library it cannot find ("LoadLibrary error: 126"):
# the C++ runtime, libgcc and winpthreads are linked in, so that only system DLLs remain.
set(VALDRA_WINDOWS_STATIC_LINK -static -static-libgcc -static-libstdc++)

add_library(valdra_win32_services OBJECT
  src/platform_win32/message_window.cpp
  src/platform_win32/win32_clipboard_watch.cpp
  src/platform_win32/win32_environment.cpp
  src/platform_win32/win32_files.cpp
  src/platform_win32/win32_main_thread.cpp
  src/platform_win32/win32_text.cpp
  src/platform_win32/win32_timer.cpp
)
target_include_directories(valdra_win32_services PUBLIC src/platform_win32)
target_compile_definitions(valdra_win32_services PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(valdra_win32_services PUBLIC valdra_services_api valdra_platform_common)

valdra_interface26(valdra_win32_services)

# The module: exactly its twenty-two entry points exported, under their plain names (the .def
# file), no time stamp in its header, shipped stripped with its debug information beside it.
set(VALDRA_DLL valdra_radio_${VALDRA_WINDOWS_PLATFORM})
add_library(valdra_radio_windows SHARED
  $<TARGET_OBJECTS:valdra_api26> $<TARGET_OBJECTS:valdra_win32_services>
  src/interface26/exports.def)
set_target_properties(valdra_radio_windows PROPERTIES
  PREFIX ""
  OUTPUT_NAME ${VALDRA_DLL}
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
target_link_libraries(valdra_radio_windows PRIVATE valdra_core valdra_audio valdra_platform_common)
target_link_options(valdra_radio_windows PRIVATE ${VALDRA_WINDOWS_STATIC_LINK} -Wl,--no-insert-timestamp)
# objcopy writes the time into the files it makes, unless SOURCE_DATE_EPOCH says otherwise.
set(VALDRA_OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
add_custom_command(TARGET valdra_radio_windows POST_BUILD
  COMMAND ${VALDRA_OBJCOPY} --only-keep-debug $<TARGET_FILE:valdra_radio_windows> $<TARGET_FILE:valdra_radio_windows>.debug
  COMMAND ${VALDRA_OBJCOPY} --strip-debug --strip-unneeded
          --add-gnu-debuglink=$<TARGET_FILE_NAME:valdra_radio_windows>.debug $<TARGET_FILE:valdra_radio_windows>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)

# GoogleTest from the sources Debian ships, built for this target.
option(VALDRA_WINDOWS_TESTS "Build the Windows test programs (GoogleTest from /usr/src/googletest)" ON)
if(VALDRA_WINDOWS_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  enable_testing()
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/windows/CMakeLists.txt)
    add_subdirectory(tests/windows)
  endif()
endif()

# The benchmarks of the mixer and the record reader, under Wine (tools/wine_bench.sh); left out
# with the Linux ones (VALDRA_BENCHMARKS=OFF), which also spares their library's download.
if(VALDRA_BENCHMARKS AND EXISTS ${CMAKE_SOURCE_DIR}/bench/windows/CMakeLists.txt)
  add_subdirectory(bench/windows)
endif()

# The simulator's bridge: runs the module under Wine for a simulated player.
if(EXISTS ${CMAKE_SOURCE_DIR}/sim/player/windows/CMakeLists.txt)
  add_subdirectory(sim/player/windows)
endif()
