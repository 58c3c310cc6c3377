# The DOS executables, built from the same program sources as the native
# ones with g++ -m16 against the runtime in dosrt/ and the int 21h file
# services in dosfs/dos/ (the toolchain file cmake/dos-g++.cmake). Each
# program is linked as ELF, which objcopy turns into NAME.EXE beside its
# link map NAME.map in ZAPDIR_DOS_OUTPUT_DIRECTORY.
enable_language(ASM)
set(ZAPDIR_DOS_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} CACHE PATH
    "Where the .EXE files and their maps go")
# The flags below are the whole of the code's; no build type adds its own.
set(CMAKE_BUILD_TYPE "")

# Code for real mode on a 386 (.code16gcc), with nothing the freestanding
# runtime cannot supply; each function and object in a section of its own so
# that the link keeps only what is used. Every operation of that code carries
# size prefixes, so the smallest code wins: -Oz, arguments in registers, no
# frame pointer, and link-time optimization, which inlines the one-line file
# services and shares the work of the program's sources across them. Code
# hoisting, shrink-wrapping and scalar-evolution constant propagation each
# made the programs longer when measured, by 16 to 20 bytes each, and so did
# if-conversion, gcc's "expensive" minor optimizations and conditions joined
# without branches (logical-op-non-short-circuit), by 21 to 24 bytes each
# (2026-12-25): mostly the setcc and or of branchless conditions, which carry
# prefixes where a compare and a jump need none. Data keeps
# the alignment its type needs and no more: the usual 32-byte alignment of
# large arrays only pads the image.
set(ZAPDIR_DOS_CODE_FLAGS
    -m16 -march=i386 -Oz -mregparm=3 -fomit-frame-pointer -flto
    -fno-code-hoisting -fno-shrink-wrap -fno-tree-scev-cprop -fno-if-conversion
    -fno-expensive-optimizations --param=logical-op-non-short-circuit=0
    -ffreestanding -fno-exceptions -fno-rtti -fno-pie -fno-pic
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics
    -fno-use-cxa-atexit -fno-stack-protector -fcf-protection=none
    -mpreferred-stack-boundary=2 -malign-data=abi -fno-tree-loop-distribute-patterns
    -fno-delete-null-pointer-checks --param=min-pagesize=0
    -ffunction-sections -fdata-sections)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(ZAPDIR_DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/dosrt/dos.ld)

# The C++ code sees the runtime's headers and the compiler's own, no
# system's; the start-up code and the memory functions are assembled as
# they stand.
add_library(dos_flags INTERFACE)
target_compile_options(dos_flags INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:${ZAPDIR_DOS_CODE_FLAGS};-nostdinc;-isystem${gcc_include}>"
  "$<$<COMPILE_LANGUAGE:ASM>:-m16;-nostdinc>")
target_include_directories(dos_flags INTERFACE
  ${PROJECT_SOURCE_DIR}/dosrt/include ${PROJECT_SOURCE_DIR}/dosrt
  ${PROJECT_SOURCE_DIR}/dosfs ${PROJECT_SOURCE_DIR}/dosfs/dos)
target_link_libraries(dos_flags INTERFACE zapdir_options)
target_link_options(dos_flags INTERFACE
  ${ZAPDIR_DOS_CODE_FLAGS} ${ZAPDIR_WARNINGS} -nostdlib -static -no-pie
  -Wl,-m,elf_i386,-T,${ZAPDIR_DOS_LINKER_SCRIPT},--gc-sections,--orphan-handling=error
  -Wl,--build-id=none,--no-warn-rwx-segments,--fatal-warnings)

# The runtime and the file services, compiled once for every program; the
# argument vector only for programs whose main takes arguments. The memory
# functions are machine code from the start, as the compiler may call them
# after link-time optimization has settled what is kept.
add_library(dos_runtime OBJECT ${DOSRT_SOURCES} ${DOSFS_DOS_SOURCES})
add_library(dos_arguments OBJECT ${DOSRT_ARGUMENT_SOURCES})
target_link_libraries(dos_runtime PRIVATE dos_flags)
target_link_libraries(dos_arguments PRIVATE dos_flags)
set_source_files_properties(dosrt/memory.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)

# dos_program(EXE_NAME "Program name" [NO_ARGUMENTS] [EXCLUDE_FROM_ALL]
# source...) builds EXE_NAME.EXE and its link map EXE_NAME.map. The start-up
# code is assembled per program, as it names the program in argv[0] and in
# its processor message. NO_ARGUMENTS is for a main that takes none: its
# start-up calls main at once and links no command-tail splitter.
function(dos_program name program_name)
  cmake_parse_arguments(PARSE_ARGV 2 DOS "NO_ARGUMENTS;EXCLUDE_FROM_ALL" "" "")
  if(DOS_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${exclude} ${PROJECT_SOURCE_DIR}/dosrt/start.S ${DOS_UNPARSED_ARGUMENTS})
  if(DOS_NO_ARGUMENTS)
    set(entry main)
    set(runtime dos_runtime)
  else()
    set(entry start_program)
    set(runtime dos_arguments dos_runtime)
  endif()
  target_link_libraries(${name} PRIVATE ${runtime} dos_flags)
  target_compile_definitions(${name} PRIVATE
    "$<$<COMPILE_LANGUAGE:ASM>:PROGRAM_NAME=\"${program_name}\";PROGRAM_ENTRY=${entry}>")
  set(exe ${ZAPDIR_DOS_OUTPUT_DIRECTORY}/${name}.EXE)
  target_link_options(${name} PRIVATE -Wl,-Map=${ZAPDIR_DOS_OUTPUT_DIRECTORY}/${name}.map)
  set_target_properties(${name} PROPERTIES SUFFIX .elf LINK_DEPENDS ${ZAPDIR_DOS_LINKER_SCRIPT})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${exe}
    BYPRODUCTS ${exe} ${ZAPDIR_DOS_OUTPUT_DIRECTORY}/${name}.map
    VERBATIM)
endfunction()

dos_program(ZAPDIR Zapdir ${ZAPDIR_SOURCES})
dos_program(TELCWD Telcwd NO_ARGUMENTS ${TELCWD_SOURCES})

# The tests' own program, which shows the arguments it gets from the same
# start-up code (tests/dos/).
dos_program(SHOWARGS Showargs EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/dos/show_arguments.cpp)
add_custom_target(test_programs DEPENDS SHOWARGS)
