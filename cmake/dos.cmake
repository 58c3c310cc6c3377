# The DOS executables, built from the same program sources as the native
# ones with g++ -m16 against the runtime in dosrt/ and the int 21h file
# services in dosfs/dos/. CMake's own compiler handling is for the host, so
# each object is one custom command and the link is another.

find_program(DOS_GXX g++ REQUIRED)
find_program(DOS_OBJCOPY objcopy REQUIRED)
execute_process(COMMAND ${DOS_GXX} -print-file-name=include
                OUTPUT_VARIABLE DOS_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

# Code for real mode on a 386 (.code16gcc), with nothing the freestanding
# runtime cannot supply; each function and object in a section of its own so
# that the link keeps only what is used. Every operation of that code carries
# size prefixes, so the smallest code wins: -Oz, arguments in registers, no
# frame pointer, and link-time optimization, which inlines the one-line file
# services and shares the work of the program's sources across them. Code
# hoisting, shrink-wrapping and scalar-evolution constant propagation each
# made the programs longer when measured, by 16 to 20 bytes each. Data keeps
# the alignment its type needs and no more: the usual 32-byte alignment of
# large arrays only pads the image.
set(DOS_CODE_FLAGS
    -m16 -march=i386 -Oz -mregparm=3 -fomit-frame-pointer -flto
    -fno-code-hoisting -fno-shrink-wrap -fno-tree-scev-cprop
    -ffreestanding -fno-exceptions -fno-rtti -fno-pie -fno-pic
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics
    -fno-use-cxa-atexit -fno-stack-protector -fcf-protection=none
    -mpreferred-stack-boundary=2 -malign-data=abi -fno-tree-loop-distribute-patterns
    -fno-delete-null-pointer-checks --param=min-pagesize=0
    -ffunction-sections -fdata-sections)
set(DOS_WARNING_FLAGS -Wall -Wextra)
if(WARNINGS_AS_ERRORS)
  list(APPEND DOS_WARNING_FLAGS -Werror)
endif()
set(DOS_CXX_FLAGS ${DOS_CODE_FLAGS} -std=c++20 ${DOS_WARNING_FLAGS}
    -DPROJECT_VERSION="${PROJECT_VERSION}")
list(APPEND DOS_CXX_FLAGS
     -nostdinc -isystem ${DOS_GCC_INCLUDE}
     -I${CMAKE_SOURCE_DIR}/dosrt/include -I${CMAKE_SOURCE_DIR}/dosrt
     -I${CMAKE_SOURCE_DIR}/dosfs -I${CMAKE_SOURCE_DIR}/dosfs/dos)

set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/dosrt/dos.ld)
set(DOS_OBJECT_DIR ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${DOS_OBJECT_DIR})

# Compiles one source (relative to the source tree) with the flags that
# follow into the object named stem; out_var gets the object's path.
function(dos_object out_var source stem)
  set(options ${ARGN})
  set(object ${DOS_OBJECT_DIR}/${stem}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${DOS_GXX} ${options} -MD -MF ${object}.d -c ${CMAKE_SOURCE_DIR}/${source} -o ${object}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    DEPFILE ${object}.d
    COMMENT "Compiling ${source} for DOS"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  set(${out_var} ${object} PARENT_SCOPE)
endfunction()

# The runtime and the file services, compiled once for every program; the
# argument vector only for programs whose main takes arguments. The memory
# functions are machine code from the start, as the compiler may call them
# after link-time optimization has settled what is kept.
function(dos_runtime_objects out_var)
  set(objects)
  foreach(source ${ARGN})
    get_filename_component(stem ${source} NAME_WE)
    get_filename_component(extension ${source} LAST_EXT)
    if(extension STREQUAL ".S")
      dos_object(object ${source} ${stem} -m16 -nostdinc)
    elseif(source STREQUAL "dosrt/memory.cpp")
      dos_object(object ${source} ${stem} ${DOS_CXX_FLAGS} -fno-lto)
    else()
      dos_object(object ${source} ${stem} ${DOS_CXX_FLAGS})
    endif()
    list(APPEND objects ${object})
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()
dos_runtime_objects(DOS_RUNTIME_OBJECTS dosrt/output.S dosrt/string.cpp dosrt/strncpy.S
                    dosrt/memory.cpp dosfs/dos/dosfs.cpp)
dos_runtime_objects(DOS_ARGUMENT_OBJECTS dosrt/start_program.cpp dosrt/command_line.cpp)
# One target owns the shared objects, so that with Makefiles two programs
# never compile the same object at once.
add_custom_target(dos_runtime DEPENDS ${DOS_RUNTIME_OBJECTS} ${DOS_ARGUMENT_OBJECTS})

# dos_program(EXE_NAME "Program name" [NO_ARGUMENTS] source...) builds
# EXE_NAME.EXE and its link map EXE_NAME.map into the build directory. The
# start-up code is assembled per program, as it names the program in argv[0]
# and in its processor message. NO_ARGUMENTS is for a main that takes none:
# its start-up calls main at once and links no command-tail splitter.
function(dos_program exe_name program_name)
  cmake_parse_arguments(PARSE_ARGV 2 DOS "NO_ARGUMENTS" "" "")
  if(DOS_NO_ARGUMENTS)
    set(entry main)
    set(runtime ${DOS_RUNTIME_OBJECTS})
  else()
    set(entry start_program)
    set(runtime ${DOS_ARGUMENT_OBJECTS} ${DOS_RUNTIME_OBJECTS})
  endif()
  dos_object(start dosrt/start.S ${exe_name}_start -m16 -nostdinc
             -DPROGRAM_NAME="${program_name}" -DPROGRAM_ENTRY=${entry})
  set(objects ${start})
  foreach(source ${DOS_UNPARSED_ARGUMENTS})
    get_filename_component(directory ${source} DIRECTORY)
    get_filename_component(stem ${source} NAME_WE)
    dos_object(object ${source} ${exe_name}_${stem} ${DOS_CXX_FLAGS}
               -I${CMAKE_SOURCE_DIR}/${directory})
    list(APPEND objects ${object})
  endforeach()
  set(exe ${CMAKE_BINARY_DIR}/${exe_name}.EXE)
  set(elf ${DOS_OBJECT_DIR}/${exe_name}.elf)
  add_custom_command(
    OUTPUT ${exe} ${CMAKE_BINARY_DIR}/${exe_name}.map
    COMMAND ${DOS_GXX} ${DOS_CODE_FLAGS} ${DOS_WARNING_FLAGS} -nostdlib -static -no-pie
            -Wl,-m,elf_i386,-T,${DOS_LINKER_SCRIPT},--gc-sections,--orphan-handling=error
            -Wl,--build-id=none,--no-warn-rwx-segments,--fatal-warnings
            -Wl,-Map=${CMAKE_BINARY_DIR}/${exe_name}.map
            -o ${elf} ${objects} ${runtime}
    COMMAND ${DOS_OBJCOPY} -O binary ${elf} ${exe}
    DEPENDS ${objects} ${runtime} ${DOS_LINKER_SCRIPT}
    COMMAND_EXPAND_LISTS
    COMMENT "Linking ${exe_name}.EXE"
    VERBATIM)
  add_custom_target(${exe_name}_exe ALL DEPENDS ${exe})
  add_dependencies(${exe_name}_exe dos_runtime)
endfunction()

dos_program(ZAPDIR Zapdir zapdir/zapdir.cpp zapdir/file_search.cpp zapdir/message.cpp)
dos_program(TELCWD Telcwd NO_ARGUMENTS telcwd/telcwd.cpp)
