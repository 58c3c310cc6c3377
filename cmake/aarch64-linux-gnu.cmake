# Cross-compiles the native programs for arm64 Linux with Debian's
# g++-aarch64-linux-gnu. They run, tests and all, under qemu-user's
# qemu-aarch64 with the target's libraries from /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZAPDIR_DEBIAN_ARCHITECTURE arm64)

set(ZAPDIR_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER ${ZAPDIR_CROSS_TRIPLET}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${ZAPDIR_CROSS_TRIPLET})

set(CMAKE_FIND_ROOT_PATH /usr/${ZAPDIR_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
