# Compiles one-line files as a layer's own files are compiled, with its include path: each
# header the layer may use must compile, each one it may not must be missing.
#   cmake -DCOMPILER=c++ -DINCLUDES="a;b" -DWORK=dir -DSEES="h1;h2" -DBLIND="h3;h4" -P check_layer_sight.cmake
# PROBES are compiled as a file of FOLDER (src/...) through the build's include check CHECK
# (cmake/check_includes.cmake, with SOURCE_DIR and COMPILER_HEADERS): each is
# "quote|SPELLING|EXPECT" or "angle|SPELLING|EXPECT", an include written "SPELLING" or
# <SPELLING>, and EXPECT says what must happen: "accepted" (it compiles and passes), "missing"
# (the compiler finds no such file) or the root the check must name when it refuses it.

cmake_minimum_required(VERSION 3.16)
set(flags -std=c++17 -fsyntax-only)
foreach(folder IN LISTS INCLUDES)
  list(APPEND flags -I${folder})
endforeach()
file(MAKE_DIRECTORY ${WORK})

# Compiles `#include "HEADER"`; ok_var is TRUE when it compiled, out_var what the compiler said.
function(compile_include header ok_var out_var)
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(probe ${WORK}/${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} ${probe} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    set(${ok_var} TRUE PARENT_SCOPE)
  else()
    set(${ok_var} FALSE PARENT_SCOPE)
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(header IN LISTS SEES)
  compile_include("${header}" ok out)
  if(NOT ok)
    string(APPEND faults "\n  \"${header}\" should compile:\n${out}")
  endif()
endforeach()
foreach(header IN LISTS BLIND)
  compile_include("${header}" ok out)
  string(FIND "${out}" "${header}: No such file" missing)
  if(ok OR missing EQUAL -1)
    string(APPEND faults "\n  \"${header}\" should be out of sight:\n${out}")
  endif()
endforeach()

# Compiles the include LINE as a file of FOLDER through the include check.
function(check_probe line ok_var out_var)
  string(MAKE_C_IDENTIFIER "${line}" name)
  set(probe ${WORK}/probe_${name}.cpp)
  # After a header of the standard library, as a real file starts: what it brought in already is
  # skipped by the compiler, and must be resolved all the same.
  file(WRITE ${probe} "#include <memory>\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DCOMPILER_HEADERS=${COMPILER_HEADERS}
                          -DMAIN_AS=${FOLDER} -P ${CHECK} -- ${COMPILER} -std=c++17 -fPIC ${flags_without_syntax}
                          -c ${probe} -o ${WORK}/probe_${name}.o
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    set(${ok_var} TRUE PARENT_SCOPE)
  else()
    set(${ok_var} FALSE PARENT_SCOPE)
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

set(flags_without_syntax ${flags})
list(REMOVE_ITEM flags_without_syntax -std=c++17 -fsyntax-only)
set(refused 0)
foreach(entry IN LISTS PROBES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 kind)
  list(GET parts 1 spelling)
  list(GET parts 2 expect)
  if(kind STREQUAL "quote")
    set(written "\"${spelling}\"")
  else()
    set(written "<${spelling}>")
  endif()
  check_probe("#include ${written}" ok out)
  string(MAKE_C_IDENTIFIER "#include ${written}" name)
  string(FIND "${out}" "${FOLDER}/probe_${name}.cpp:2: " named_file)
  string(FIND "${out}" "#include ${written} reaches " refusal)
  if(expect STREQUAL "accepted")
    if(NOT ok)
      string(APPEND faults "\n  #include ${written} in ${FOLDER} should pass:\n${out}")
    endif()
  elseif(expect STREQUAL "missing")
    string(FIND "${out}" "${spelling}: No such file" missing)
    if(ok OR missing EQUAL -1)
      string(APPEND faults "\n  #include ${written} in ${FOLDER} should find no file:\n${out}")
    endif()
  else()
    string(FIND "${out}" "${expect}" names_root)
    if(ok OR refusal EQUAL -1 OR named_file EQUAL -1 OR names_root EQUAL -1)
      string(APPEND faults "\n  #include ${written} in ${FOLDER} should be refused, naming ${expect}:\n${out}")
    else()
      math(EXPR refused "${refused} + 1")
    endif()
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "the layer's include path is wrong:${faults}")
endif()
list(LENGTH SEES seen)
list(LENGTH BLIND hidden)
list(LENGTH PROBES probed)
message(STATUS "${seen} headers in sight, ${hidden} out of sight, ${probed} includes probed (${refused} refused)")
