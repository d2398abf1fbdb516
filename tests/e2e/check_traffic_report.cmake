# Runs valdra-sim --json on checks/traffic.json, whose voice clients without the plugin send
# commands by hand, and reads the report's traffic back: every figure as the server's rule
# makes it (a command goes to everyone in its sender's channel, the sender too), the busiest
# seconds as a window sliding over the commands' times finds them, and each bound met or failed.
#   cmake -DPROGRAM=... -DSCENARIO=.../checks/traffic.json -P check_traffic_report.cmake
execute_process(COMMAND ${PROGRAM} --json --seed 4 ${SCENARIO} RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1 for the bounds that fail:\n${report}\n${err}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/report_checks.cmake)
function(expect_fields where)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET pairs ${index} field)
    list(GET pairs ${next} wanted)
    string(JSON value GET "${report}" traffic ${where} ${field})
    expect_equal("traffic.${where}.${field}" "${value}" "${wanted}")
  endforeach()
endfunction()

string(JSON window GET "${report}" traffic windowMs)
expect_equal("traffic.windowMs" "${window}" "1000")
# "héllo" is 6 bytes of UTF-8; alpha's four commands reach alpha and bravo, carol's only carol.
expect_fields("players;alpha" commands 4 bytes 26 deliveries 8 peakCommandsPerSecond 3 peakFromMs 100)
expect_fields("players;bravo" commands 1 bytes 3 deliveries 2 peakCommandsPerSecond 1 peakFromMs 1600)
expect_fields("players;carol" commands 1 bytes 1 deliveries 1 peakCommandsPerSecond 1 peakFromMs 1700)
# Fixed seconds would find at most 2 of alpha's commands and 4 of the server's in one second,
# each second counted from 0; the sliding window finds 3 from 0.1 s.
expect_fields(server commandsIn 6 bytesIn 30 deliveries 11 bytesOut 59
              peakCommandsInPerSecond 4 peakCommandsInFromMs 1050
              peakDeliveriesPerSecond 7 peakDeliveriesFromMs 1050
              peakBytesOutPerSecond 40 peakBytesOutFromMs 100)
foreach(series "commandsPerSecond|2;4" "deliveriesPerSecond|4;7" "bytesOutPerSecond|24;35")
  string(REPLACE "|" ";" parts "${series}")
  list(GET parts 0 name)
  list(SUBLIST parts 1 -1 wanted)
  string(JSON length LENGTH "${report}" traffic ${name})
  set(seconds "")
  math(EXPR last "${length} - 1")
  foreach(index RANGE ${last})
    string(JSON value GET "${report}" traffic ${name} ${index})
    list(APPEND seconds ${value})
  endforeach()
  expect_equal("traffic.${name}" "${seconds}" "${wanted}")
endforeach()

# The bounds in the file's order, each told as an expectation by whom it bounds.
set(outcomes
  "alpha|ON|alpha sends at most 4 commands over the session"
  "alpha|ON|alpha sends at most 26 bytes over the session"
  "alpha|OFF|alpha sends at most 1 command from 0 s to 1 s"
  "alpha|OFF|alpha sends at most 2 commands in any one second"
  "alpha|ON|alpha sends at most 2 commands in any one second from 0.15 s to the end"
  "every player|OFF|every player sends at most 1 command over the session"
  "carol|OFF|carol sends at most 0 commands from 1.6 s to the end"
  "server|ON|the server receives at most 6 commands over the session"
  "server|OFF|the server receives at most 3 commands in any one second"
  "server|OFF|the server sends out at most 10 deliveries over the session"
  "server|ON|the server sends out at most 7 deliveries in any one second"
  "server|ON|the server sends out at most 59 bytes over the session")
string(JSON count LENGTH "${report}" expectations)
list(LENGTH outcomes wanted_count)
expect_equal("number of expectations" "${count}" "${wanted_count}")
set(index 0)
foreach(outcome IN LISTS outcomes)
  string(REPLACE "|" ";" parts "${outcome}")
  list(GET parts 0 player)
  list(GET parts 1 passed)
  list(GET parts 2 expected)
  foreach(field player passed expected)
    string(JSON value GET "${report}" expectations ${index} ${field})
    expect_equal("expectations[${index}].${field}" "${value}" "${${field}}")
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()
string(JSON found GET "${report}" expectations 5 found)
expect_equal("expectations[5].found" "${found}" "the most: alpha sent 4 commands, 3 of them héllo; 1 of 3 players went beyond")
