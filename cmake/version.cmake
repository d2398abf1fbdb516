# The version a build carries, found anew at every build, so that it follows the commit:
#
#   BASE                       the commit tagged vBASE, with nothing changed: a release
#   1.1.0-dev+12.gabc1234      12 commits after the tag v1.0.0 (BASE 1.0.0): the next minor
#                              version's development; BASE itself when it is newer than the tag
#                              (the commit that prepares the release of BASE)
#   1.1.0-dev+gabc1234         no tag before the commit
#   ....dirty                  the work tree has changes not committed
#   1.1.0-dev+unknown          neither git nor an archive made by git: the commit is unknown
#
# BASE is the project's version (project() in CMakeLists.txt). The commit comes from git where
# the source is a work tree of its own, else from cmake/source_version.txt, which git archive
# fills in (.gitattributes). A release is only ever BASE; every other build carries a version
# no release carries, and sorts after the release it follows.
#
#   cmake -DSOURCE=DIR -DBASE=X.Y.Z -DOUTPUT=DIR -P version.cmake
# writes OUTPUT/valdra_version.h (VALDRA_VERSION) and OUTPUT/version.txt, each only when its
# text changes, so that a build of the same commit again builds nothing anew.

# valdra_next_minor(VERSION OUT): X.(Y+1).0.
function(valdra_next_minor version out)
  string(REPLACE "." ";" parts "${version}")
  list(GET parts 0 major)
  list(GET parts 1 minor)
  math(EXPR minor "${minor} + 1")
  set(${out} "${major}.${minor}.0" PARENT_SCOPE)
endfunction()

# valdra_version_from(BASE DESCRIBED DIRTY OUT): the version for a commit that git describes as
# DESCRIBED ("v1.0.0", "v1.0.0-12-gabc1234", or "gabc1234" with no tag before it).
function(valdra_version_from base described dirty out)
  set(suffix "")
  if(dirty)
    set(suffix ".dirty")
  endif()
  set(tag "")
  if(described MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)-g([0-9a-f]+)$")
    set(tag ${CMAKE_MATCH_1})
    set(count ${CMAKE_MATCH_2})
    set(hash ${CMAKE_MATCH_3})
  elseif(described MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)$")
    set(tag ${CMAKE_MATCH_1})
    set(count 0)
    set(hash "")
  endif()
  if(NOT tag STREQUAL "")
    if(count EQUAL 0 AND NOT dirty AND tag VERSION_EQUAL base)
      set(${out} "${base}" PARENT_SCOPE)
      return()
    endif()
    if(base VERSION_GREATER tag)
      set(next ${base})
    else()
      valdra_next_minor(${tag} next)
    endif()
    if(hash STREQUAL "")
      set(${out} "${next}-dev+${count}${suffix}" PARENT_SCOPE)
    else()
      set(${out} "${next}-dev+${count}.g${hash}${suffix}" PARENT_SCOPE)
    endif()
  elseif(described MATCHES "^g[0-9a-f]+$")
    valdra_next_minor(${base} next)
    set(${out} "${next}-dev+${described}${suffix}" PARENT_SCOPE)
  else()
    valdra_next_minor(${base} next)
    set(${out} "${next}-dev+unknown" PARENT_SCOPE)
  endif()
endfunction()

# valdra_source_version(SOURCE BASE OUT)
function(valdra_source_version source base out)
  find_program(VALDRA_GIT git)
  set(top "")
  if(VALDRA_GIT)
    execute_process(COMMAND ${VALDRA_GIT} -C ${source} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      set(top "")
    endif()
  endif()
  get_filename_component(source_real ${source} REALPATH)
  if(NOT top STREQUAL "")
    get_filename_component(top ${top} REALPATH)
  endif()
  if(top STREQUAL source_real)
    execute_process(COMMAND ${VALDRA_GIT} -C ${source} describe --tags --match "v[0-9]*" --long --abbrev=7 --dirty
                    OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      execute_process(COMMAND ${VALDRA_GIT} -C ${source} describe --always --abbrev=7 --dirty
                      OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT described STREQUAL "")
        set(described "g${described}")
      endif()
    endif()
    set(dirty OFF)
    if(described MATCHES "-dirty$")
      set(dirty ON)
      string(REGEX REPLACE "-dirty$" "" described "${described}")
    endif()
    valdra_version_from(${base} "${described}" ${dirty} version)
  elseif(EXISTS ${source}/cmake/source_version.txt)
    file(READ ${source}/cmake/source_version.txt text)
    set(described "")
    if(text MATCHES "^([^\n]*)\n([0-9a-f]+)\n?$")
      set(described "${CMAKE_MATCH_1}")
      set(commit ${CMAKE_MATCH_2})
      if(described STREQUAL "" AND commit MATCHES "^[0-9a-f]+$")
        string(SUBSTRING ${commit} 0 7 commit)
        set(described "g${commit}")
      endif()
    endif()
    valdra_version_from(${base} "${described}" OFF version)
  else()
    valdra_version_from(${base} "" OFF version)
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

# valdra_write_if_changed(FILE TEXT)
function(valdra_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUTPUT)
  valdra_source_version(${SOURCE} ${BASE} version)
  valdra_write_if_changed(${OUTPUT}/version.txt "${version}\n")
  valdra_write_if_changed(${OUTPUT}/valdra_version.h
    "#pragma once\n// Written by cmake/version.cmake: the version this build carries.\n#define VALDRA_VERSION \"${version}\"\n")
endif()
