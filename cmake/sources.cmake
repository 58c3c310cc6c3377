# The programs' sources, listed here once for every build: the native one,
# the DOS and Windows builds, the unit tests and the fuzz targets. Paths are
# from the top of the source tree, one file a line.

# How both programs print a line that names a path.
set(DISPLAY_SOURCES
    dosfs/display.cpp)

# Zapdir: its main, and the pieces that the unit tests take without it; the
# walk upward and its message are all the path fuzz target needs.
set(ZAPDIR_WALK_SOURCES
    zapdir/directory_walk.cpp
    zapdir/message.cpp
    ${DISPLAY_SOURCES})
set(ZAPDIR_PARTS
    zapdir/arguments.cpp
    zapdir/clearing.cpp
    zapdir/file_search.cpp
    ${ZAPDIR_WALK_SOURCES})
set(ZAPDIR_MAIN_SOURCES
    zapdir/zapdir.cpp)
set(ZAPDIR_SOURCES ${ZAPDIR_MAIN_SOURCES} ${ZAPDIR_PARTS})
set(TELCWD_SOURCES
    telcwd/telcwd.cpp
    ${DISPLAY_SOURCES})

# The file services of each platform, behind dosfs/dosfs.h; where there is
# no DOS, the transfer area is kept by the services themselves.
set(DOSFS_HOST_SOURCES
    dosfs/host_transfer_area.cpp)
set(DOSFS_POSIX_SOURCES
    dosfs/posix/dosfs.cpp
    ${DOSFS_HOST_SOURCES})
# The Windows services' plain C++ parts, which the unit tests take alone: the
# UTF-8 codec and the reading of a typed path.
set(DOSFS_WIN32_PLAIN_SOURCES
    dosfs/win32/exact_path.cpp
    dosfs/win32/utf8.cpp)
set(DOSFS_WIN32_SOURCES
    dosfs/win32/dosfs.cpp
    ${DOSFS_WIN32_PLAIN_SOURCES}
    ${DOSFS_HOST_SOURCES})
# The DOS services' reading of a path's text needs no DOS call, so the host's
# tests take it too.
set(DOSFS_DOS_TEXT_SOURCES
    dosfs/dos/path_text.cpp)
set(DOSFS_DOS_SOURCES
    dosfs/dos/dosfs.cpp
    ${DOSFS_DOS_TEXT_SOURCES})

# The host runtime: the process set-up before main that DOS's start-up code
# stands for, linked into each host program as an object.
set(HOSTRT_POSIX_SOURCES
    hostrt/posix.cpp)
set(HOSTRT_WIN32_SOURCES
    hostrt/win32.cpp)

# The DOS runtime: what every program links, and the command-tail splitter
# for a main that takes arguments. dosrt/start.S is each program's own.
set(DOSRT_SOURCES
    dosrt/output.S
    dosrt/string.cpp
    dosrt/memory.cpp)
set(COMMAND_LINE_SOURCES
    dosrt/command_line.cpp)
set(DOSRT_ARGUMENT_SOURCES
    dosrt/start_program.cpp
    ${COMMAND_LINE_SOURCES})

foreach(list DISPLAY_SOURCES DOSFS_HOST_SOURCES HOSTRT_POSIX_SOURCES HOSTRT_WIN32_SOURCES
             ZAPDIR_WALK_SOURCES ZAPDIR_PARTS ZAPDIR_MAIN_SOURCES ZAPDIR_SOURCES TELCWD_SOURCES
             DOSFS_POSIX_SOURCES DOSFS_WIN32_PLAIN_SOURCES DOSFS_WIN32_SOURCES
             DOSFS_DOS_TEXT_SOURCES DOSFS_DOS_SOURCES DOSRT_SOURCES COMMAND_LINE_SOURCES
             DOSRT_ARGUMENT_SOURCES)
  list(TRANSFORM ${list} PREPEND ${PROJECT_SOURCE_DIR}/)
endforeach()
