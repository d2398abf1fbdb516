# Builds the two modules again in another folder and compares them byte for byte with the
# modules of this build: nothing of the build's time or place may reach them.
#   -DSOURCE=... -DWORK=... -DBUILD_TYPE=... -DSANITIZE=ON|OFF -DMODULE8=... -DMODULE26=...
#   -DFIRST=the first build's folder
# When they differ, the object files of the modules that differ between the two builds are
# named, and the second build is kept for a look.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
                        -DVALDRA_SANITIZE=${SANITIZE} -DVALDRA_BENCHMARKS=OFF
                RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the second build did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target valdra_radio valdra_radio26 -j 4
                RESULT_VARIABLE built OUTPUT_QUIET)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the second build failed")
endif()
foreach(pair "${MODULE8}|${WORK}/valdra_radio_linux_amd64.so" "${MODULE26}|${WORK}/api26/valdra_radio_linux_amd64.so")
  string(REPLACE "|" ";" files "${pair}")
  list(GET files 0 first)
  list(GET files 1 second)
  execute_process(COMMAND cmp ${first} ${second} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    set(differing "")
    file(GLOB_RECURSE objects RELATIVE ${WORK} ${WORK}/CMakeFiles/*.o ${WORK}/src/*.o)
    foreach(object IN LISTS objects)
      execute_process(COMMAND cmp -s ${FIRST}/${object} ${WORK}/${object} RESULT_VARIABLE object_same)
      if(NOT object_same EQUAL 0)
        string(APPEND differing "\n  ${object}")
      endif()
    endforeach()
    execute_process(COMMAND cmp -s ${first}.debug ${second}.debug RESULT_VARIABLE debug_same)
    if(debug_same EQUAL 0)
      set(debug "their debug information is the same")
    else()
      set(debug "their debug information differs too")
    endif()
    message(FATAL_ERROR "${first} and ${second} differ; ${debug}; object files that differ:${differing}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
message(STATUS "both modules are the same bytes when built again elsewhere")
