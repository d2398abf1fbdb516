# Builds the Windows module of one bitness again in another folder and compares it byte for
# byte with this build's: nothing of the build's time or place may reach it.
#   -DSOURCE=... -DWORK=... -DTOOLCHAIN=... -DBUILD_TYPE=... -DMODULE=the first build's DLL
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DVALDRA_WINDOWS_TESTS=OFF
                RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the second build did not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target valdra_radio_windows -j 4
                RESULT_VARIABLE built OUTPUT_QUIET)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the second build failed")
endif()
get_filename_component(name ${MODULE} NAME)
execute_process(COMMAND cmp ${MODULE} ${WORK}/${name} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${MODULE} and ${WORK}/${name} differ (the second build is kept for a look)")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "${name} is the same bytes when built again elsewhere")
