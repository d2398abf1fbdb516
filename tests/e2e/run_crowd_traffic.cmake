# Plays a crowd of the given size as tools/crowd_scenario.py writes it with its traffic bounds,
# so that a change that multiplies what the players send fails here.
#   cmake -DPROGRAM=valdra-sim -DGENERATOR=crowd_scenario.py -DPLAYERS=8 -DMODULE=--api26
#         -DOUT=dir -P run_crowd_traffic.cmake
file(MAKE_DIRECTORY ${OUT})
set(scenario ${OUT}/traffic_crowd_${PLAYERS}${MODULE}.json)
execute_process(COMMAND python3 ${GENERATOR} ${PLAYERS} --bounds OUTPUT_FILE ${scenario} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} ${PLAYERS} --bounds: exit ${made}")
endif()
execute_process(COMMAND ${PROGRAM} --quiet ${MODULE} ${scenario} RESULT_VARIABLE status OUTPUT_VARIABLE report
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a crowd of ${PLAYERS}: valdra-sim exit ${status}\n${report}\n${err}")
endif()
string(REGEX MATCH "server +in: [^\n]*" received "${report}")
message(STATUS "a crowd of ${PLAYERS}: ${received}")
