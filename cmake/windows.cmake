# The Windows console programs zapdir.exe and telcwd.exe, built into
# build/windows by a MinGW-w64 sub-build (cmake/windows/) and tested under
# Wine. Without the cross-compiler nothing is built, and the Wine test fails
# and says which packages to install rather than pass without running.
find_program(MINGW_GXX x86_64-w64-mingw32-g++)
set(WINDOWS_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)

if(MINGW_GXX)
  include(ExternalProject)
  ExternalProject_Add(windows_programs
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/windows
    BINARY_DIR ${WINDOWS_BINARY_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DWARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
               -DVERSION=${PROJECT_VERSION}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${WINDOWS_BINARY_DIR}/zapdir.exe ${WINDOWS_BINARY_DIR}/telcwd.exe
                     ${WINDOWS_BINARY_DIR}/launch.exe)
else()
  message(STATUS "Windows programs skipped: x86_64-w64-mingw32-g++ not found (package g++-mingw-w64-x86-64)")
endif()
