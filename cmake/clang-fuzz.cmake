# Builds the fuzz targets with clang and libFuzzer (packages clang-14 and
# libclang-rt-14-dev), which g++ lacks; the main build names the clang++ it
# found (ZAPDIR_FUZZ_CXX). cmake/fuzz.cmake holds the flags and the targets.
set(ZAPDIR_PLATFORM fuzz)

find_program(ZAPDIR_FUZZ_CXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${ZAPDIR_FUZZ_CXX})
