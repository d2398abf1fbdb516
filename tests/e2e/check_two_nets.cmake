# Renders scenarios/two_nets.json (valdra-sim --render) and listens to both channels of the squad
# leader's file with sox. The leader's squad net (short-range) plays in the right ear at 150 %,
# the command net (long-range) in the left at 50 %; the rifleman calls alone from 1 s to 4 s,
# headquarters alone from 5 s to 7 s and again from 10 s to 12 s, both from 7 s to 10 s.
#   cmake -DSIM=... -DSCENARIO=... -DWORK=... -DAPI=8|26 [-DMODULE=--api8] -P check_two_nets.cmake
#
# Interface 26: each set's voice, hiss and beeps in its own ear only, the other ear silent, and
# while both nets are busy each ear's hiss at its own set's level. Interface 8, whose plugin can
# place a voice but cannot pan the hiss: each caller's voice louder in its set's ear, the hiss
# the same in both.
include(${CMAKE_CURRENT_LIST_DIR}/render_session.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/sox_measures.cmake)

# within(value wanted percent what): value within that many percent of wanted.
function(within value wanted percent what)
  math(EXPR low "${wanted} * (100 - ${percent}) / 100")
  math(EXPR high "${wanted} * (100 + ${percent}) / 100")
  if(value LESS low OR value GREATER high)
    message(FATAL_ERROR "${what}: ${value} millionths, not within ${percent} % of ${wanted}")
  endif()
endfunction()

# The stretches: the squad net alone, its end beep, the command net alone, both nets.
set(squad "1.5;2")
set(beep "4.0;0.3")
set(command "5.5;1.3")
set(both "7.5;2")
# Uniform noise within +-n has an RMS of n / sqrt(3); 20 of its 24 kHz lie above 4 kHz, where
# the radio voice has little: n * sqrt(5 / 18) there. The leader's hiss: the squad net's
# 0.05625 at 150 %, the command net's 0.205 at 50 %.
execute_process(COMMAND awk "BEGIN { printf \"%d\", 0.084375 * sqrt(5 / 18) * 1000000 }" OUTPUT_VARIABLE squadHiss)
execute_process(COMMAND awk "BEGIN { printf \"%d\", 0.1025 * sqrt(5 / 18) * 1000000 }" OUTPUT_VARIABLE commandHiss)

# leader_in_ears("name|ear|other" [sox effect...]): in that stretch, the leader's RMS in the
# channel of its set's ear (inEar) and in the other one (inOther), and the stretch's name.
function(leader_in_ears entry)
  string(REPLACE "|" ";" fields ${entry})
  list(GET fields 0 name)
  list(GET fields 1 ear)
  list(GET fields 2 other)
  rms(inEar lead ${ear} ${${name}} ${ARGN})
  rms(inOther lead ${other} ${${name}} ${ARGN})
  set(name ${name} PARENT_SCOPE)
  set(inEar ${inEar} PARENT_SCOPE)
  set(inOther ${inOther} PARENT_SCOPE)
endfunction()

# With both nets busy: the hiss above 4 kHz in each ear.
rms(leftHiss lead 1 ${both} sinc 4000)
rms(rightHiss lead 2 ${both} sinc 4000)

if(API EQUAL 26)
  # A set's ear carries its sound, the other ear nothing at all.
  foreach(stretch "squad|2|1" "beep|2|1" "command|1|2")
    leader_in_ears(${stretch})
    if(inEar LESS 5000 OR NOT inOther LESS 10)
      message(FATAL_ERROR "${name}: the leader's set's channel has ${inEar} millionths, the other ${inOther}: "
                          "not in one ear")
    endif()
  endforeach()
  # Each ear its own set's hiss.
  within(${leftHiss} ${commandHiss} 10 "the left ear's hiss above 4 kHz with both nets busy")
  within(${rightHiss} ${squadHiss} 10 "the right ear's hiss above 4 kHz with both nets busy")
  # The scout's sets play in both ears alike.
  rms(scoutLeft scout 1 ${squad})
  rms(scoutRight scout 2 ${squad})
  within(${scoutLeft} ${scoutRight} 1 "the scout's left channel against the right, the squad net in both ears")
else()
  # The caller's voice (300-3000 Hz) louder in its set's ear; the hiss in both ears alike.
  foreach(stretch "squad|2|1" "command|1|2")
    leader_in_ears(${stretch} sinc 300-3000)
    math(EXPR otherTimesOneAndAThird "${inOther} * 4 / 3")
    if(NOT inEar GREATER otherTimesOneAndAThird)
      message(FATAL_ERROR "${name}: the caller's voice in its set's channel (${inEar} millionths) is not a third "
                          "louder than in the other (${inOther})")
    endif()
  endforeach()
  within(${leftHiss} ${rightHiss} 2 "the left ear's hiss above 4 kHz against the right's")
  execute_process(COMMAND awk "BEGIN { printf \"%d\", sqrt(${squadHiss} ^ 2 + ${commandHiss} ^ 2) }"
                  OUTPUT_VARIABLE bothHiss)
  within(${leftHiss} ${bothHiss} 10 "the hiss of both sets above 4 kHz")
endif()
