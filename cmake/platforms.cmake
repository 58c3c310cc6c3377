# The DOS, Windows and arm64 Linux programs, and the fuzz targets. Each is a
# build of this same project with a toolchain file of its own, run as a
# sub-build into a folder of the build tree. ZAPDIR_DOS, ZAPDIR_WINDOWS,
# ZAPDIR_ARM64 and ZAPDIR_FUZZ are ON, OFF or AUTO (the default): on where the
# part's tools work, tried afresh at each configure. Configure says in one
# line why a part is off.
include(ExternalProject)

set(ZAPDIR_PROBE_DIR ${CMAKE_BINARY_DIR}/CMakeFiles/probes)
file(MAKE_DIRECTORY ${ZAPDIR_PROBE_DIR})
file(WRITE ${ZAPDIR_PROBE_DIR}/entry.cpp "extern \"C\" void start() {}\n")

# Sets out_var to why the DOS programs cannot be built here, or to nothing:
# g++ must compile -m16 code and GNU ld link it with its i386 emulation, which
# an arm64 ld, say, lacks.
function(dos_tools_missing out_var)
  find_program(ZAPDIR_DOS_GXX g++)
  if(NOT ZAPDIR_DOS_GXX)
    set(${out_var} "g++ not found (package g++)" PARENT_SCOPE)
    return()
  endif()
  execute_process(
    COMMAND ${ZAPDIR_DOS_GXX} -m16 -ffreestanding -c ${ZAPDIR_PROBE_DIR}/entry.cpp -o ${ZAPDIR_PROBE_DIR}/entry.o
    RESULT_VARIABLE compiled OUTPUT_QUIET ERROR_QUIET)
  if(compiled EQUAL 0)
    execute_process(
      COMMAND ${ZAPDIR_DOS_GXX} -m16 -nostdlib -static -no-pie -Wl,-m,elf_i386,-e,start
              ${ZAPDIR_PROBE_DIR}/entry.o -o ${ZAPDIR_PROBE_DIR}/entry.elf
      RESULT_VARIABLE linked OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(NOT compiled EQUAL 0)
    set(${out_var} "${ZAPDIR_DOS_GXX} cannot compile with -m16" PARENT_SCOPE)
  elseif(NOT linked EQUAL 0)
    set(${out_var} "${ZAPDIR_DOS_GXX} cannot link with -m elf_i386 (GNU ld for x86)" PARENT_SCOPE)
  endif()
endfunction()

function(windows_tools_missing out_var)
  find_program(ZAPDIR_MINGW_GXX x86_64-w64-mingw32-g++)
  if(NOT ZAPDIR_MINGW_GXX)
    set(${out_var} "x86_64-w64-mingw32-g++ not found (package g++-mingw-w64-x86-64)" PARENT_SCOPE)
  endif()
endfunction()

function(arm64_tools_missing out_var)
  find_program(ZAPDIR_ARM64_GXX aarch64-linux-gnu-g++)
  find_program(ZAPDIR_QEMU_AARCH64 qemu-aarch64)
  if(NOT ZAPDIR_ARM64_GXX OR NOT ZAPDIR_QEMU_AARCH64)
    set(${out_var} "aarch64-linux-gnu-g++ and qemu-aarch64 are needed (packages g++-aarch64-linux-gnu qemu-user)"
        PARENT_SCOPE)
  endif()
endfunction()

# The fuzz targets need clang with libFuzzer, which g++ lacks.
function(fuzz_tools_missing out_var)
  find_program(ZAPDIR_FUZZ_CXX NAMES clang++-14 clang++)
  if(NOT ZAPDIR_FUZZ_CXX)
    set(${out_var} "clang++ not found (packages clang-14 libclang-rt-14-dev)" PARENT_SCOPE)
    return()
  endif()
  file(WRITE ${ZAPDIR_PROBE_DIR}/fuzzer.cpp
       "extern \"C\" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n")
  execute_process(COMMAND ${ZAPDIR_FUZZ_CXX} -fsanitize=fuzzer ${ZAPDIR_PROBE_DIR}/fuzzer.cpp
                          -o ${ZAPDIR_PROBE_DIR}/fuzzer
                  RESULT_VARIABLE linked OUTPUT_QUIET ERROR_QUIET)
  if(NOT linked EQUAL 0)
    set(${out_var} "${ZAPDIR_FUZZ_CXX} cannot link libFuzzer (package libclang-rt-14-dev)"
        PARENT_SCOPE)
  endif()
endfunction()

# Decides ZAPDIR_<part> and sets ZAPDIR_<part>_OFF to why it is off, if it is.
function(platform_part part description)
  set(option ZAPDIR_${part})
  set(${option} AUTO CACHE STRING "${description}: ON, OFF or AUTO (on where its tools work)")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  string(TOLOWER ${part} name)
  if(${option} STREQUAL "AUTO" OR ${option})
    cmake_language(CALL ${name}_tools_missing missing)
  endif()
  if(${option} STREQUAL "AUTO")
    set(reason ${missing})
  elseif(NOT ${option})
    set(reason "${option} is ${${option}}")
  elseif(missing)
    message(FATAL_ERROR "${option} is ${${option}}, but ${missing}")
  endif()
  if(reason)
    message(STATUS "${description} off: ${reason}")
  endif()
  set(${option}_OFF ${reason} PARENT_SCOPE)
endfunction()

# platform_build(NAME TOOLCHAIN [STEPS step...] [BYPRODUCTS file...]
#                [ARGS -Dvariable=value...])
# builds this project with cmake/TOOLCHAIN into the build folder NAME and
# makes the target zapdir_NAME, which writes the BYPRODUCTS that rules of
# this build depend on. Each step builds the sub-build's target of
# that name (test_programs, zapdir_packages) as the target zapdir_NAME-STEP, which
# builds nothing else. The sub-builds' output goes to log files, shown when
# one fails.
function(platform_build name toolchain)
  cmake_parse_arguments(PARSE_ARGV 2 PLATFORM "" "" "STEPS;BYPRODUCTS;ARGS")
  set(target zapdir_${name})
  ExternalProject_Add(${target}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${name}
    PREFIX ${CMAKE_BINARY_DIR}/CMakeFiles/${target}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DZAPDIR_WARNINGS_AS_ERRORS=${ZAPDIR_WARNINGS_AS_ERRORS}
               ${PLATFORM_ARGS}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${PLATFORM_BYPRODUCTS}
    INSTALL_COMMAND ""
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
  foreach(step ${PLATFORM_STEPS})
    ExternalProject_Add_Step(${target} ${step}
      COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${step}
      DEPENDEES build
      ALWAYS ON EXCLUDE_FROM_MAIN ON LOG ON)
    ExternalProject_Add_StepTargets(${target} ${step})
  endforeach()
endfunction()

platform_part(DOS "DOS programs")
if(NOT ZAPDIR_DOS_OFF)
  platform_build(dos dos-g++.cmake STEPS test_programs
                 BYPRODUCTS ${CMAKE_BINARY_DIR}/ZAPDIR.EXE ${CMAKE_BINARY_DIR}/TELCWD.EXE
                 ARGS -DZAPDIR_DOS_OUTPUT_DIRECTORY=${CMAKE_BINARY_DIR})
endif()

platform_part(WINDOWS "Windows programs")
set(ZAPDIR_WINDOWS_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)
if(NOT ZAPDIR_WINDOWS_OFF)
  platform_build(windows mingw-w64.cmake STEPS test_programs
                 BYPRODUCTS ${ZAPDIR_WINDOWS_BINARY_DIR}/zapdir.exe
                            ${ZAPDIR_WINDOWS_BINARY_DIR}/telcwd.exe)
endif()

# The native programs for arm64 Linux, whose tests run under qemu-aarch64
# with the target's libraries (-L): no binfmt handler is assumed, so every
# runner takes the emulator as a command prefix. Their Debian package goes
# beside the native one.
platform_part(ARM64 "arm64 Linux programs")
if(NOT ZAPDIR_ARM64_OFF)
  set(ZAPDIR_ARM64_BINARY_DIR ${CMAKE_BINARY_DIR}/arm64)
  # The emulator as its toolchain file names it, read in a scope of its own
  # so that nothing else of that file reaches this build.
  function(read_arm64_emulator)
    include(${PROJECT_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    set(ZAPDIR_ARM64_EMULATOR ${emulator} PARENT_SCOPE)
  endfunction()
  read_arm64_emulator()
  platform_build(arm64 aarch64-linux-gnu.cmake STEPS zapdir_packages
                 ARGS -DZAPDIR_DOS=OFF -DZAPDIR_WINDOWS=OFF -DZAPDIR_ARM64=OFF -DZAPDIR_FUZZ=OFF
                      -DZAPDIR_SANITIZERS=OFF -DZAPDIR_TESTS=${ZAPDIR_TESTS}
                      -DZAPDIR_PACKAGE_DIRECTORY=${CMAKE_BINARY_DIR}
                      -DZAPDIR_PACKAGE_EPOCH=${ZAPDIR_PACKAGE_EPOCH})
endif()

# The fuzz targets, which only their tests (tests/fuzz/) run; where they are
# off, those tests fail, naming the packages, so that the suite never passes
# without them.
if(ZAPDIR_TESTS)
  platform_part(FUZZ "Fuzz targets")
  if(NOT ZAPDIR_FUZZ_OFF)
    platform_build(fuzz clang-fuzz.cmake ARGS -DZAPDIR_FUZZ_CXX=${ZAPDIR_FUZZ_CXX})
  endif()
endif()
