# Renders tests/e2e/checks/radio_voices.json (valdra-sim --render) and listens with sox to two
# radio voices that must not sound as radio: the caller beside a listener who keys that set,
# and the caller on a set turned down to 0 %.
#   cmake -DSIM=... -DSCENARIO=... -DWORK=... [-DMODULE=--api8] -P check_radio_voices.cmake
include(${CMAKE_CURRENT_LIST_DIR}/render_session.cmake)

include(${CMAKE_CURRENT_LIST_DIR}/sox_measures.cmake)

# lowToMid(VAR player start length): below 300 Hz per 300-3000 Hz of the left channel, x 10000.
function(lowToMid var player start span)
  rms(low ${player} 1 ${start} ${span} sinc -300)
  rms(mid ${player} 1 ${start} ${span} sinc 300-3000)
  if(mid LESS 1000)
    message(FATAL_ERROR "no voice to measure in ${player}'s file at ${start} s: ${mid} millionths in 300-3000 Hz")
  endif()
  math(EXPR ratio "10000 * ${low} / ${mid}")
  set(${var} ${ratio} PARENT_SCOPE)
endfunction()

# The caller says the same words to both neighbours at once: "ear" hears them clean in 3D all
# along, "near" over the set until it keys that set at 3.5 s, in 3D while keyed, over the set
# again from 6 s. Heard in 3D, the voice keeps its low end as the clean one does; the radio's
# distortion takes it away.
lowToMid(clean ear 4 1.8)
lowToMid(keyed near 4 1.8)
lowToMid(cleanBefore ear 1.5 1.8)
lowToMid(radio near 1.5 1.8)
message(STATUS "below 300 Hz per 300-3000 Hz (x 10000): keyed ${keyed} against clean ${clean}; "
               "over the set ${radio} against clean ${cleanBefore}")
math(EXPR keyedLow "${clean} * 90 / 100")
math(EXPR keyedHigh "${clean} * 110 / 100")
if(keyed LESS keyedLow OR keyed GREATER keyedHigh)
  message(FATAL_ERROR "while the listener keys the set, the caller beside it sounds as radio: "
                      "${keyed} / 10000 below 300 Hz, where the clean voice has ${clean}")
endif()
math(EXPR radioHigh "${cleanBefore} * 80 / 100")
if(NOT radio LESS radioHigh)
  message(FATAL_ERROR "over the set the caller is not band-limited: ${radio} / 10000 below 300 Hz, "
                      "the clean voice ${cleanBefore}")
endif()

# A set at 0 % in the right ear: nothing of the call in either ear, while the caller talks alone.
rms(quietRight quiet 2 1.5 1.8)
rms(quietLeft quiet 1 1.5 1.8)
if(quietRight GREATER 100 OR quietLeft GREATER 100)
  message(FATAL_ERROR "a set at 0 % still plays its call: right ${quietRight}, left ${quietLeft} millionths RMS")
endif()
