# Renders scenarios/radio_sound.json (valdra-sim --render) and measures the radio's sound with
# sox: the radio voice is band-limited next to the clean 3D voice of the same phrase, and each
# listener's hiss is as loud as the signal it got calls for.
#   cmake -DSIM=... -DSCENARIO=... -DWORK=... [-DMODULE=--api8] -P check_radio_sound.cmake
include(${CMAKE_CURRENT_LIST_DIR}/render_session.cmake)

# rms(VAR player start length [sox effect...]): the left channel's RMS amplitude there.
function(rms var player start span)
  execute_process(COMMAND sox ${WORK}/${player}.wav -n remix 1 trim ${start} ${span} ${ARGN} stat
                  ERROR_VARIABLE stat)
  if(NOT stat MATCHES "RMS +amplitude: +([-0-9.e]+)")
    message(FATAL_ERROR "sox gives no RMS for ${player} at ${start} s:\n${stat}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# ratio(VAR a b): a / b, as a decimal with four places.
function(ratio var a b)
  math(EXPR scaled "(10000 * ${a}) / ${b}" OUTPUT_FORMAT DECIMAL)
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

# CMake's math() knows integers only: amplitudes are compared in millionths.
function(micro var value)
  execute_process(COMMAND awk "BEGIN { printf \"%d\", ${value} * 1000000 }" OUTPUT_VARIABLE scaled)
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

# Band-limiting: below 300 Hz, relative to 300-3000 Hz. The caller says its phrase aloud
# from 0.5 s (ear, beside it, hears it in 3D) and over the radio from 3.5 s (close hears it
# almost without hiss, whose share below 300 Hz is a hundredth of its power anyway).
rms(clearLow ear 0.8 1.8 sinc -300)
rms(clearBand ear 0.8 1.8 sinc 300-3000)
rms(radioLow close 4 2 sinc -300)
rms(radioBand close 4 2 sinc 300-3000)
foreach(value clearLow clearBand radioLow radioBand)
  micro(${value}_u ${${value}})
endforeach()
if(clearBand_u LESS 100 OR radioBand_u LESS 100)
  message(FATAL_ERROR "no voice to measure: 3D ${clearBand}, radio ${radioBand} between 300 and 3000 Hz")
endif()
ratio(clear ${clearLow_u} ${clearBand_u})
ratio(radio ${radioLow_u} ${radioBand_u})
message(STATUS "below 300 Hz per 300-3000 Hz (x 10000): clean 3D voice ${clear}, radio voice ${radio}")
if(NOT radio LESS 4000)
  message(FATAL_ERROR "the radio voice is not band-limited: ${radio} / 10000 of its in-band amplitude below 300 Hz")
endif()
math(EXPR radioTimesTwo "2 * ${radio}")
if(NOT clear GREATER radioTimesTwo)
  message(FATAL_ERROR "the clean voice (${clear}) is not fuller below 300 Hz than the radio voice (${radio})")
endif()

# The hiss: uniform within +-n of full scale has an RMS of n / sqrt(3), and 20 of its 24 kHz
# lie above 4 kHz, where the radio voice has next to nothing: n * sqrt(5 / 18) there.
foreach(entry "close|0.0254" "at500|0.05625" "at1000|0.15" "at1500|0.30625")
  string(REPLACE "|" ";" entry ${entry})
  list(GET entry 0 player)
  list(GET entry 1 level)
  rms(high ${player} 4 2 sinc 4000)
  micro(high_u ${high})
  execute_process(COMMAND awk "BEGIN { printf \"%d\", ${level} * sqrt(5 / 18) * 1000000 }" OUTPUT_VARIABLE want_u)
  math(EXPR low_u "${want_u} * 85 / 100")
  math(EXPR high_bound_u "${want_u} * 115 / 100")
  message(STATUS "${player}: hiss above 4 kHz ${high}, for a level of ${level} expected ${want_u} millionths")
  if(high_u LESS low_u OR high_u GREATER high_bound_u)
    message(FATAL_ERROR "${player}'s hiss above 4 kHz is ${high}, not within 15 % of ${want_u} millionths (level ${level})")
  endif()
endforeach()
