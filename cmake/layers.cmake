# The layers of src/ and what each may include (the README's layout table), read by the build's
# include check (check_includes.cmake) and by the layering test (tests/library).
#   sees_<layer>: the layers of src/ whose headers it may include, itself first;
#   the core's folders, lowest first: a folder may include only itself and those below it;
#   every layer may include the C++ standard library; the audio also the compiler's SIMD
#   intrinsics (its four-lane operations); only the platforms reach the system, Qt and the
#   Windows API. The core also includes the header the build writes with the version it
#   carries (build/version/valdra_version.h, made again at every build), by its bare name.

set(layers services core audio interface8 interface26 platform_common platform_qt platform_win32)
set(sees_services services)
set(sees_core core services)
set(sees_audio audio)
set(sees_interface8 interface8 core audio services)
set(sees_interface26 interface26 core audio services)
set(sees_platform_common platform_common services)
set(sees_platform_qt platform_qt platform_common services)
set(sees_platform_win32 platform_win32 platform_common services)
set(core_order host messages readers radio listener plugin)
set(layers_seeing_intrinsics audio)
set(layers_seeing_generated core)
set(layers_seeing_the_system platform_qt platform_win32)
