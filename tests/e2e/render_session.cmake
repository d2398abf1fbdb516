# What the render checks share: the session rendered into WORK (valdra-sim --render) under seed 1,
# with MODULE's option when one is given; a session that fails ends the check with its output.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${SIM} --quiet --seed 1 ${MODULE} --render ${WORK} ${SCENARIO} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the session failed (${status}):\n${out}")
endif()
