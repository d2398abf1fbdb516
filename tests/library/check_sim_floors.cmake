# Fails when a folder of sim/ includes a header of a floor above it (cmake/sim_floors.cmake), so
# that no arrow runs back up and no two folders include each other. Every spelling counts:
# "x.h", <x.h>, "../other/x.h". Within the player, its client sees only itself, the Windows
# bridge itself and the client, and the player's own files all three.
#   cmake -DSOURCE_DIR=... -P check_sim_floors.cmake

cmake_minimum_required(VERSION 3.16)
include(${SOURCE_DIR}/cmake/sim_floors.cmake)

# The rooms of sim/, lowest first; a file belongs to the longest that holds it.
set(rooms "")
foreach(floor IN LISTS sim_floors)
  if(floor STREQUAL "player")
    list(APPEND rooms player/client player/windows)
  endif()
  list(APPEND rooms ${floor})
endforeach()

file(GLOB found LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/sim ${SOURCE_DIR}/sim/*)
list(FILTER found EXCLUDE REGEX "\\.")
foreach(folder IN LISTS found)
  if(NOT folder IN_LIST sim_floors)
    message(FATAL_ERROR "sim/${folder} has no floor in cmake/sim_floors.cmake")
  endif()
endforeach()

# The room and its place of SOURCE_DIR/sim/FILE; -1 for sim/main.cpp, which stands above all.
function(room_of file room_var rank_var)
  set(room "")
  set(rank -1)
  set(index 0)
  foreach(candidate IN LISTS rooms)
    string(LENGTH "${candidate}" length)
    string(LENGTH "${room}" best)
    if(file MATCHES "^${candidate}/" AND length GREATER best)
      set(room ${candidate})
      set(rank ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${room_var} "${room}" PARENT_SCOPE)
  set(${rank_var} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/sim ${SOURCE_DIR}/sim/*.h ${SOURCE_DIR}/sim/*.cpp)
set(includes_checked 0)
set(faults "")
foreach(file IN LISTS files)
  room_of("${file}" room rank)
  if(rank EQUAL -1)
    continue()  # main.cpp
  endif()
  get_filename_component(folder "${SOURCE_DIR}/sim/${file}" DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/sim/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" included "${line}")
    # As the compiler looks: the including file's folder (for quotes), then sim/ as a root.
    set(target "")
    foreach(base IN ITEMS "${folder}" "${SOURCE_DIR}/sim")
      if(target STREQUAL "" AND EXISTS "${base}/${included}" AND NOT IS_DIRECTORY "${base}/${included}")
        get_filename_component(resolved "${base}/${included}" ABSOLUTE)
        file(RELATIVE_PATH target ${SOURCE_DIR}/sim "${resolved}")
      endif()
    endforeach()
    if(target STREQUAL "" OR target MATCHES "^\\.\\.")
      continue()  # outside sim/: the build's include paths judge it
    endif()
    math(EXPR includes_checked "${includes_checked} + 1")
    room_of("${target}" target_room target_rank)
    if(target_rank GREATER rank)
      string(APPEND faults "\n  sim/${file} (${room}) includes sim/${target} (${target_room}), a floor above it")
    elseif(target_rank EQUAL -1)
      string(APPEND faults "\n  sim/${file} (${room}) includes sim/${target}, which no floor holds")
    endif()
  endforeach()
endforeach()

if(includes_checked LESS 200)
  message(FATAL_ERROR "only ${includes_checked} includes of sim/ found under ${SOURCE_DIR}")
endif()
if(faults)
  message(FATAL_ERROR "includes across the floors of sim/:${faults}")
endif()
message(STATUS "${includes_checked} includes of sim/ keep to its floors (${rooms})")
