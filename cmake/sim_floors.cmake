# The floors of sim/, lowest first: a folder may include only itself and the floors below it
# (read by sim/CMakeLists.txt, which gives each floor a target, and by the layering test).
#   common/    what every floor shares: number text, the monotonic clock, lag statistics, the
#              message link, the network and the traffic through the server
#   scenario/  the scenario, its loading and the checks
#   player/    one simulated player (player/client: its voice client, the library the tests run
#              the plugin in; player/windows: the bridge to a Windows module, cross-built)
#   report/    the session told as text, JSON, pictures and a page
#   session/   the coordinating process, its voice server, scheduler and player processes
# Of the core, sim/ sees the voice client's id types (src/core/host).
set(sim_floors common scenario player report session)

# valdra_sim_floor(TARGET FOLDER...): TARGET's include path is a folder of the build that holds
# only links to the named folders of sim/ (and to the core's host/), so that a header of a
# folder not named there is not found: "report/x.h" fails to compile below the report.
function(valdra_sim_floor target)
  set(root ${CMAKE_BINARY_DIR}/sim_floors/${target})
  set(links host=${PROJECT_SOURCE_DIR}/src/core/host)
  foreach(folder IN LISTS ARGN)
    list(APPEND links ${folder}=${PROJECT_SOURCE_DIR}/sim/${folder})
  endforeach()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "=.*" "" name "${link}")
    string(REGEX REPLACE "^[^=]*=" "" source "${link}")
    get_filename_component(parent ${root}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${name})
      file(CREATE_LINK ${source} ${root}/${name} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
