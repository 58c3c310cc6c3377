# The fuzz targets, built by clang with libFuzzer (the toolchain file
# cmake/clang-fuzz.cmake) under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each links the pieces it tries, compiled once
# for this build as libraries; tests/fuzz/ holds the targets' own sources and
# the runner that the main build's tests start.
# The flags below are the whole of the code's; no build type adds its own.
set(CMAKE_BUILD_TYPE "")

set(fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
add_library(fuzz_flags INTERFACE)
target_compile_options(fuzz_flags INTERFACE
  -g -O1 -fsanitize=fuzzer-no-link ${fuzz_sanitizers} -fno-omit-frame-pointer)
target_link_options(fuzz_flags INTERFACE -fsanitize=fuzzer ${fuzz_sanitizers})
target_link_libraries(fuzz_flags INTERFACE zapdir_options)

# The command-tail splitter, and Zapdir's walk upward on the DOS layout of
# the file services, whose calls the target scripts; both read double-byte
# characters through the DOS services' own reading of a path's text.
add_library(zapdir_command_line STATIC ${COMMAND_LINE_SOURCES} ${DOSFS_DOS_TEXT_SOURCES})
target_include_directories(zapdir_command_line PUBLIC dosrt dosfs dosfs/dos)
target_link_libraries(zapdir_command_line PUBLIC fuzz_flags)
add_library(zapdir_walk STATIC ${ZAPDIR_WALK_SOURCES} ${DOSFS_DOS_TEXT_SOURCES})
target_include_directories(zapdir_walk PUBLIC zapdir dosfs dosfs/dos)
target_link_libraries(zapdir_walk PUBLIC fuzz_flags)

add_executable(fuzz_command_line tests/fuzz/command_line_fuzz.cpp)
target_link_libraries(fuzz_command_line PRIVATE zapdir_command_line)
add_executable(fuzz_path_parts tests/fuzz/path_parts_fuzz.cpp)
target_link_libraries(fuzz_path_parts PRIVATE zapdir_walk)
