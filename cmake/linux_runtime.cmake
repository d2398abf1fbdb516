# The Linux modules on the systems players have: the voice client brings its own Qt (5.15) but
# not the C++ runtime, which a module gets from the player's system. The modules carry theirs
# inside, so that they need no libstdc++ newer than GCC 10's (GLIBCXX_3.4.28) and no glibc
# newer than 2.31 (Debian 11, Ubuntu 20.04): libstdc++ is linked statically, its symbols kept
# inside by the export list, and the few glibc symbols it asks for in newer versions are bound
# to older ones (linux_runtime_floor.cpp). libgcc stays the system's libgcc_s, every version of
# it has what the module calls; its static unwinder would ask for glibc 2.35.
# library.LinuxModulesNeedNoNewerRuntime holds the floor.
set(VALDRA_GLIBC_FLOOR 2.31)
set(VALDRA_GLIBCXX_FLOOR 3.4.28)
set(VALDRA_CXXABI_FLOOR 1.3.12)
set(VALDRA_RUNTIME_WRAPPED
  pthread_once pthread_key_create __pthread_key_create pthread_key_delete pthread_getspecific
  pthread_setspecific pthread_rwlock_rdlock pthread_rwlock_wrlock pthread_rwlock_unlock)

add_library(valdra_linux_runtime_floor OBJECT ${CMAKE_CURRENT_LIST_DIR}/linux_runtime_floor.cpp)
set_target_properties(valdra_linux_runtime_floor PROPERTIES AUTOMOC OFF AUTORCC OFF)

# valdra_runtime_floor(TARGET): TARGET, a module, carries its C++ runtime inside.
function(valdra_runtime_floor target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:valdra_linux_runtime_floor>)
  # The runtime's own weak reference to __cxa_pure_virtual would leave it to whatever the
  # process holds: -u takes the runtime's definition in.
  target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--exclude-libs,ALL -Wl,-u,__cxa_pure_virtual)
  # Before glibc 2.34 those symbols live in libpthread: the module asks for it, as the runtime
  # would.
  target_link_options(${target} PRIVATE -Wl,--push-state,--no-as-needed,-l:libpthread.so.0,--pop-state)
  foreach(symbol IN LISTS VALDRA_RUNTIME_WRAPPED)
    target_link_options(${target} PRIVATE -Wl,--wrap=${symbol})
  endforeach()
endfunction()
