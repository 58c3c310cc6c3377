# The Windows console programs, cross-compiled by MinGW-w64 (the toolchain
# file cmake/mingw-w64.cmake) from the same program sources as the native
# ones, on the Win32 file services in dosfs/win32/.
enable_language(RC)

# Statically linked and stripped, with the C runtime's formatted output from
# msvcrt.dll rather than MinGW's own copy linked into each program: they need
# only Windows' own DLLs. The programs' own printf is hostrt/win32.cpp's.
# They are marked terminal-server aware, so that on a Remote Desktop session
# host the system answers with its own Windows folder, not a per-user one.
# The PE header carries no link time, so that the same sources link to the
# same bytes.
add_library(windows_flags INTERFACE)
target_compile_options(windows_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
target_compile_definitions(windows_flags INTERFACE __USE_MINGW_ANSI_STDIO=0)
target_link_options(windows_flags INTERFACE -static -s -Wl,--tsaware,--no-insert-timestamp)
target_link_libraries(windows_flags INTERFACE zapdir_options)

# The manifest that makes UTF-8 the programs' code page, with the version
# filled in; utf8.rc finds it in the build folder.
configure_file(cmake/windows/utf8.manifest.in utf8.manifest @ONLY)

# The file services, the host runtime and the manifest, compiled once for
# both programs as objects, which each program links whole.
add_library(windows_host OBJECT ${DOSFS_WIN32_SOURCES} ${HOSTRT_WIN32_SOURCES}
                                ${PROJECT_SOURCE_DIR}/cmake/windows/utf8.rc)
target_include_directories(windows_host PUBLIC dosfs dosfs/win32 ${CMAKE_BINARY_DIR})
target_link_libraries(windows_host PUBLIC windows_flags)

function(windows_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE windows_host)
endfunction()

windows_program(zapdir ${ZAPDIR_SOURCES})
windows_program(telcwd ${TELCWD_SOURCES})

# The Wine tests' helpers: one starts a program with a command line and a
# current directory of its choosing, the other prints the console's output
# code page.
add_executable(launch EXCLUDE_FROM_ALL tests/windows/launch.cpp)
target_link_libraries(launch PRIVATE windows_flags)
target_link_options(launch PRIVATE -municode)
add_executable(codepage EXCLUDE_FROM_ALL tests/windows/codepage.cpp)
target_link_libraries(codepage PRIVATE windows_flags)

# A Zapdir for the Wine tests alone, for which a folder of the build tree
# stands for the host's root. The shipped programs take the host's "/" and
# nothing else: no setting a user could reach moves it.
add_library(windows_host_scratch_root OBJECT EXCLUDE_FROM_ALL ${DOSFS_WIN32_SOURCES}
            ${HOSTRT_WIN32_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/windows/utf8.rc)
target_include_directories(windows_host_scratch_root PUBLIC dosfs dosfs/win32 ${CMAKE_BINARY_DIR})
target_compile_definitions(windows_host_scratch_root PRIVATE
                           DOSFS_HOST_ROOT="${CMAKE_BINARY_DIR}/scratch_root")
target_link_libraries(windows_host_scratch_root PUBLIC windows_flags)
add_executable(zapdir_scratch_root EXCLUDE_FROM_ALL ${ZAPDIR_SOURCES})
target_link_libraries(zapdir_scratch_root PRIVATE windows_host_scratch_root)
add_custom_target(test_programs DEPENDS launch codepage zapdir_scratch_root)
