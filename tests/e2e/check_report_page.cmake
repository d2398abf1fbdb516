# Renders a session (valdra-sim --render) and opens its page in headless Chromium
# (tools/check_page.sh): every picture and sound on it loads and nothing logs an error; the
# page names the scenario, every player's file and the map's moment and charts the traffic
# through the server; its title, its head and the map's title name the interface of the module
# that played; the file that tried the folder for writing is gone.
#   cmake -DSIM=... -DSCENARIO=... -DWORK=... -DCHECK_PAGE=... -DAT=<ms> -DCAPTION=... -DAPI=<8 or 26>
#         "-DMAP_TITLE=Map at 15.5 s" [-DVERSION_FILE=...] -P check_report_page.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${SIM} --quiet --seed 1 --render ${WORK}/report --at ${AT} ${SCENARIO}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session failed (${status}):\n${out}")
endif()
# The folder was tried for writing before the session: the file that tried it is gone.
file(GLOB leftovers ${WORK}/report/.valdra-sim-write-check*)
if(leftovers)
  message(FATAL_ERROR "the write check left ${leftovers} in the report's folder")
endif()
execute_process(COMMAND ${CHECK_PAGE} ${WORK}/report/index.html ${WORK}/screenshot.png RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the page fails in Chromium (${status}):\n${out}")
endif()
file(READ ${WORK}/report/index.html page)
file(READ ${SCENARIO} scenario)
string(JSON name GET "${scenario}" name)
string(JSON players LENGTH "${scenario}" players)
math(EXPR last "${players} - 1")
set(wanted "${name}" "${CAPTION}" "<title>${name}, plugin interface ${API} - valdra-sim session</title>"
           "</h1>\n<p class=\"module\">Module: plugin interface ${API}</p>"
           "<h2>Traffic through the server</h2>\n<figure>\n<svg class=\"traffic\"" "fill=\"#3a7bd5\" data-second=\"0\"")
# The version the module told, the build's (VERSION_FILE: cmake/version.cmake's), as the
# client's plugin list and package.ini show it.
if(DEFINED VERSION_FILE)
  file(STRINGS ${VERSION_FILE} version LIMIT_COUNT 1)
  list(APPEND wanted "Valdra radio TS plugin ${version}, plugin interface ${API}")
endif()
foreach(i RANGE ${last})
  string(JSON player GET "${scenario}" players ${i} name)
  list(APPEND wanted "src=\"${player}.wav\"")
  if(NOT EXISTS ${WORK}/report/${player}.wav)
    message(FATAL_ERROR "no ${player}.wav beside the page")
  endif()
endforeach()
# Each player's info panel, at the map's moment and at the end (interface 26 only).
if(API STREQUAL "26")
  list(APPEND wanted "<h2>Each player's info panel</h2>" "the game: gone idle, no record for 10 s"
                     "the game channel: in it")
  foreach(i RANGE ${last})
    string(JSON player GET "${scenario}" players ${i} name)
    list(APPEND wanted "<figcaption>${player}, at the end</figcaption>" "<figcaption>${player}, at 15.5")
  endforeach()
else()
  string(FIND "${page}" "info panel</h2>" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "the page of interface ${API} shows an info panel")
  endif()
endif()
foreach(text IN LISTS wanted)
  string(FIND "${page}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the page does not hold '${text}'")
  endif()
endforeach()
# The map's title, as drawn at its top, is also the picture's Title: a PNG text chunk of its
# length, "tEXt", the key, a zero byte and the text.
function(hex_of var text)
  file(WRITE ${WORK}/hex_of.txt "${text}")
  file(READ ${WORK}/hex_of.txt hex HEX)
  set(${var} ${hex} PARENT_SCOPE)
endfunction()
set(map_title "${MAP_TITLE}, plugin interface ${API}")
string(LENGTH "Title_${map_title}" length)
math(EXPR length "${length}" OUTPUT_FORMAT HEXADECIMAL)
string(SUBSTRING ${length} 2 -1 length)
while(length MATCHES "^.?.?.?.?.?.?.?$")
  set(length "0${length}")
endwhile()
hex_of(head "tEXtTitle")
hex_of(text "${map_title}")
file(READ ${WORK}/report/map.png map HEX)
string(TOLOWER "${length}${head}00${text}" chunk)
string(FIND "${map}" "${chunk}" at)
if(at LESS 0)
  message(FATAL_ERROR "map.png has no Title '${map_title}'")
endif()
file(SIZE ${WORK}/screenshot.png size)
if(size LESS 20000)
  message(FATAL_ERROR "the screenshot is only ${size} bytes")
endif()
