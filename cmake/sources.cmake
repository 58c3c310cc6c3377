# The programs' sources, listed here once for every build: the native one,
# the DOS and Windows builds, the unit tests and the fuzz targets. Paths are
# from the top of the source tree.

# Zapdir: its main, and the pieces that the unit tests take without it; the
# walk upward and its message are all the path fuzz target needs.
set(ZAPDIR_WALK_SOURCES zapdir/directory_walk.cpp zapdir/message.cpp)
set(ZAPDIR_PARTS zapdir/file_search.cpp ${ZAPDIR_WALK_SOURCES})
set(ZAPDIR_SOURCES zapdir/zapdir.cpp ${ZAPDIR_PARTS})
set(TELCWD_SOURCES telcwd/telcwd.cpp)

# The file services of each platform, behind dosfs/dosfs.h.
set(DOSFS_POSIX_SOURCES dosfs/posix/dosfs.cpp)
set(DOSFS_WIN32_SOURCES dosfs/win32/dosfs.cpp)
set(DOSFS_DOS_SOURCES dosfs/dos/dosfs.cpp)

# The DOS runtime: what every program links, and the command-tail splitter
# for a main that takes arguments. dosrt/start.S is each program's own.
set(DOSRT_SOURCES dosrt/output.S dosrt/string.cpp dosrt/strncpy.S dosrt/memory.cpp)
set(COMMAND_LINE_SOURCES dosrt/command_line.cpp)
set(DOSRT_ARGUMENT_SOURCES dosrt/start_program.cpp ${COMMAND_LINE_SOURCES})

foreach(list ZAPDIR_WALK_SOURCES ZAPDIR_PARTS ZAPDIR_SOURCES TELCWD_SOURCES DOSFS_POSIX_SOURCES DOSFS_WIN32_SOURCES
             DOSFS_DOS_SOURCES DOSRT_SOURCES COMMAND_LINE_SOURCES DOSRT_ARGUMENT_SOURCES)
  list(TRANSFORM ${list} PREPEND ${PROJECT_SOURCE_DIR}/)
endforeach()
