# What the report checks share: a field compared with what is wanted, the report shown when
# it differs. The caller holds the report in the variable `report`.
function(expect_equal what actual wanted)
  if(NOT "${actual}" STREQUAL "${wanted}")
    message(FATAL_ERROR "${what}: '${actual}', expected '${wanted}'\n${report}")
  endif()
endfunction()
