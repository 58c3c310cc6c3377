# Builds the DOS executables with the build machine's own g++ and GNU ld:
# code for real mode on a 386 (-m16), linked into MZ executables by the
# script dosrt/dos.ld. cmake/dos.cmake holds the flags and the targets.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ZAPDIR_PLATFORM dos)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER g++)
# Nothing links without the runtime in dosrt/, so CMake's own checks of the
# compiler stop at an object file.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
