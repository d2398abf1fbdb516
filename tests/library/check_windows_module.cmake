# The Windows module as the client sees it, from its PE header and tables (objdump -p -h):
# exactly the module's entry points under their plain names, only system DLLs imported, no
# time stamp, no debug sections (they lie beside it), and the machine its name says.
#   -DMODULE=... -DOBJDUMP=... -DFORMAT=pei-x86-64|pei-i386
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${MODULE}")
endif()
set(failures "")

if(NOT dump MATCHES "file format ${FORMAT}\n")
  string(APPEND failures "\n  not a ${FORMAT} file")
endif()

# The export table's names: lines "[   k] name" after "[Ordinal/Name Pointer] Table".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)+)" names "${dump}")
# (CMake's lists keep square brackets together: they go before the lines become a list.)
string(REGEX REPLACE "[ \t]+\\[ *[0-9]+\\] " "" exported "${CMAKE_MATCH_1}")
string(STRIP "${exported}" exported)
string(REPLACE "\n" ";" exported "${exported}")
list(SORT exported)
set(expected ts3plugin_apiVersion ts3plugin_author ts3plugin_currentServerConnectionChanged ts3plugin_description
    ts3plugin_init ts3plugin_name ts3plugin_onConnectStatusChangeEvent ts3plugin_onEditMixedPlaybackVoiceDataEvent
    ts3plugin_onEditPlaybackVoiceDataEvent ts3plugin_onPluginCommandEvent ts3plugin_onTalkStatusChangeEvent
    ts3plugin_registerPluginID ts3plugin_setFunctionPointers ts3plugin_shutdown ts3plugin_version
    # the info panel, the Plugins menu and the settings window
    ts3plugin_infoTitle ts3plugin_infoData ts3plugin_freeMemory ts3plugin_initMenus ts3plugin_onMenuItemEvent
    ts3plugin_offersConfigure ts3plugin_configure)
list(SORT expected)
if(NOT exported STREQUAL expected)
  string(APPEND failures "\n  exports ${exported}\n  expected ${expected}")
endif()

# A DLL the client cannot find drops the plugin ("LoadLibrary error: 126"): only what
# Windows itself ships.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(TRANSFORM imports TOUPPER)
list(SORT imports)
if(NOT imports STREQUAL "KERNEL32.DLL;MSVCRT.DLL;USER32.DLL")
  string(APPEND failures "\n  imports ${imports}; expected KERNEL32.dll, msvcrt.dll and USER32.dll")
endif()

if(NOT dump MATCHES "\nTime/Date[ \t]+Thu Jan  1 00:00:00 1970\n")
  string(REGEX MATCH "\nTime/Date[^\n]*" stamp "${dump}")
  string(APPEND failures "\n  a time stamp in its header:${stamp}")
endif()
execute_process(COMMAND ${OBJDUMP} -h ${MODULE} OUTPUT_VARIABLE sections)
if(sections MATCHES " \\.debug_")
  string(APPEND failures "\n  not stripped: it carries debug sections")
endif()

if(failures)
  message(FATAL_ERROR "${MODULE}:${failures}")
endif()
message(STATUS "${MODULE}: the twenty-two entry points, system DLLs only, no time stamp")
