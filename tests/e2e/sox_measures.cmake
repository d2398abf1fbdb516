# What the sound checks measure in a rendered session's files (${WORK}/PLAYER.wav) with sox.

# rms(VAR player channel start length [sox effect...]): that channel's RMS amplitude there, in
# millionths (CMake's math() knows integers only).
function(rms var player channel start span)
  execute_process(COMMAND sox ${WORK}/${player}.wav -n remix ${channel} trim ${start} ${span} ${ARGN} stat
                  ERROR_VARIABLE stat)
  if(NOT stat MATCHES "RMS +amplitude: +([-0-9.e]+)")
    message(FATAL_ERROR "sox gives no RMS for ${player}'s channel ${channel} at ${start} s:\n${stat}")
  endif()
  execute_process(COMMAND awk "BEGIN { printf \"%d\", ${CMAKE_MATCH_1} * 1000000 }" OUTPUT_VARIABLE scaled)
  message(STATUS "${player}, channel ${channel}, ${start} s + ${span} s ${ARGN}: ${CMAKE_MATCH_1}")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()
