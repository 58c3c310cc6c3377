# Installing and packaging. `cmake --install` puts the native programs, their
# manual pages, README and LICENSE where GNUInstallDirs says; with
# ZAPDIR_PACKAGES the target `packages` writes the packages into the build
# folder:
#   zapdir-telcwd_<version>_<arch>.deb (CPack) and
#   zapdir-telcwd-<version>-linux-<processor>.tar.gz, arm64's from the arm64
#   sub-build; ZAPDIR.ZIP (FreeDOS) and zapdir-telcwd-<version>-win64.zip.
# A package whose tools are missing is skipped, named in one status line, so
# that no package is ever written half-filled.

set(PACKAGE_NAME zapdir-telcwd)
set(PACKAGE_AUTHOR "The Zapdir and Telcwd developers <maintainers@users.noreply.c-seed-b60e759d.example>")
set(PACKAGE_PRIMARY_SITE "https://c-seed-b60e759d.example/zapdir-telcwd/")

set(CMAKE_INSTALL_DOCDIR share/doc/${PACKAGE_NAME} CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)
# Debian wants 0755 whatever the umask of the one who packs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual pages and the Debian changelog, compressed as Debian wants:
# the most, and with no name or time stamp in the header.
find_program(ZAPDIR_GZIP gzip REQUIRED)
set(PACKAGE_OUTPUT_DIR ${CMAKE_BINARY_DIR}/packaging)
set(compressed)
foreach(page zapdir telcwd)
  configure_file(man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()
# The changelog's date in the form Debian wants (RFC 5322, weekday and all),
# as date gives it for the release date.
execute_process(COMMAND date -u -R -d ${RELEASE_DATE}
                OUTPUT_VARIABLE CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(packaging/debian/changelog.in ${PACKAGE_OUTPUT_DIR}/changelog @ONLY)
list(APPEND compressed ${PACKAGE_OUTPUT_DIR}/changelog)
set(gzipped)
foreach(file ${compressed})
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND ${ZAPDIR_GZIP} -9nkf ${file}
                     DEPENDS ${file}
                     VERBATIM)
  list(APPEND gzipped ${file}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${gzipped})

# Debian's copyright file, machine-readable, with the licence's own text.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(copyright_holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" licence_terms "${licence}")
string(STRIP "${licence_terms}" licence_terms)
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms "${licence_terms}")
file(WRITE ${PACKAGE_OUTPUT_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PACKAGE_NAME}
Upstream-Contact: ${PACKAGE_AUTHOR}

Files: *
Copyright: ${copyright_holder}
License: Expat
 ${licence_terms}
")

install(TARGETS zapdir telcwd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
# A stripped install (--strip, and CPack) also drops the compiler's notes.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program zapdir telcwd)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()" COMPONENT programs)
install(FILES ${CMAKE_BINARY_DIR}/man/zapdir.1.gz ${CMAKE_BINARY_DIR}/man/telcwd.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES README.md ${PACKAGE_OUTPUT_DIR}/changelog.gz ${PACKAGE_OUTPUT_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
install(FILES packaging/debian/lintian-overrides DESTINATION share/lintian/overrides
        RENAME ${PACKAGE_NAME} COMPONENT programs)
# The Debian package carries the licence in its copyright file, as Debian
# asks, so LICENSE is a component of its own that the package leaves out.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

option(ZAPDIR_PACKAGES "Make the packages target" ON)
if(NOT ZAPDIR_PACKAGES)
  message(STATUS "Packages off: ZAPDIR_PACKAGES is OFF")
  return()
endif()

set(ZAPDIR_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR} CACHE PATH "Where the packages go")
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PACKAGE_AUTHOR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clear a directory and remove its path; print the current directory")
set(CPACK_PACKAGE_DESCRIPTION
"Two small command-line utilities for batch files and scripts, built from
the same sources as genuine DOS executables and as Windows programs.

Zapdir takes one path. It deletes every plain file in the directory that
the path names, then removes the directories of that path one at a time,
the deepest first, until a removal fails or no directory is left. Its exit
status says how far it got. Read-only and hidden files are never deleted.

Telcwd prints the current drive and directory in DOS form.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_OUTPUT_FILE_PREFIX ${ZAPDIR_PACKAGE_DIRECTORY})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};programs;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package depends on the C library version that its programs' symbols
# ask for, which cmake/debian_depends.cmake reads from them when CPack runs:
# dpkg-shlibdeps, given a cross build's libraries, names the version of the
# whole library instead.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/debian_depends.cmake)
set(CPACK_ZAPDIR_OBJDUMP ${CMAKE_OBJDUMP})
set(CPACK_ZAPDIR_PROGRAMS ${CMAKE_BINARY_DIR}/zapdir ${CMAKE_BINARY_DIR}/telcwd)
if(CMAKE_CROSSCOMPILING)
  # A cross build's package is for its toolchain's Debian architecture.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DEBIAN_ARCHITECTURE})
endif()
include(CPack)

add_custom_target(packages)

# CPack asks dpkg for the native build's architecture.
find_program(ZAPDIR_DPKG dpkg)
if(ZAPDIR_DPKG AND CMAKE_OBJDUMP)
  # CPack builds the project once more before it installs it; run last, that
  # build finds everything done and never overlaps the others.
  add_custom_target(deb_package
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -G DEB
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    VERBATIM)
  add_dependencies(deb_package zapdir telcwd compressed_documents)
  add_dependencies(packages deb_package)
else()
  message(STATUS "Debian package skipped: dpkg and objdump are needed (packages dpkg and binutils)")
endif()

# The zips are written afresh each time, as the sources go into one of them.
set(make_zip Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/make_zip.py)
find_program(ZAPDIR_GROFF groff)
if(NOT Python3_FOUND)
  message(STATUS "FreeDOS and Windows packages skipped: Python 3 writes them (package python3)")
elseif(ZAPDIR_DOS_OFF)
  message(STATUS "FreeDOS package skipped: the DOS programs are off")
elseif(ZAPDIR_GROFF)
  configure_file(packaging/freedos/ZAPDIR.LSM.in ${PACKAGE_OUTPUT_DIR}/ZAPDIR.LSM @ONLY)
  set(dos_package ${CMAKE_BINARY_DIR}/ZAPDIR.ZIP)
  add_custom_target(freedos_package
    COMMAND ${make_zip} ${dos_package} --date ${RELEASE_DATE} --groff ${ZAPDIR_GROFF}
            --exclude ${CMAKE_BINARY_DIR}
            text:APPINFO/ZAPDIR.LSM=${PACKAGE_OUTPUT_DIR}/ZAPDIR.LSM
            binary:BIN/ZAPDIR.EXE=${CMAKE_BINARY_DIR}/ZAPDIR.EXE
            binary:BIN/TELCWD.EXE=${CMAKE_BINARY_DIR}/TELCWD.EXE
            manual:DOC/ZAPDIR/ZAPDIR.TXT=${CMAKE_BINARY_DIR}/man/zapdir.1
            manual:DOC/ZAPDIR/TELCWD.TXT=${CMAKE_BINARY_DIR}/man/telcwd.1
            text:DOC/ZAPDIR/LICENSE.TXT=${CMAKE_SOURCE_DIR}/LICENSE
            sources:SOURCE/ZAPDIR/SOURCES.ZIP=${CMAKE_SOURCE_DIR}
    BYPRODUCTS ${dos_package}
    COMMENT "Writing the FreeDOS package ZAPDIR.ZIP"
    VERBATIM)
  add_dependencies(freedos_package dos_programs)
  add_dependencies(packages freedos_package)
  if(TARGET deb_package)
    add_dependencies(deb_package freedos_package)
  endif()
else()
  message(STATUS "FreeDOS package skipped: groff not found (package groff-base)")
endif()

# The manual pages go with the Windows programs as text, as a Windows user has
# no man command and the rules for Windows and Wine stand there.
if(Python3_FOUND AND TARGET windows_programs AND ZAPDIR_GROFF)
  set(windows_package ${CMAKE_BINARY_DIR}/${PACKAGE_NAME}-${PROJECT_VERSION}-win64.zip)
  set(folder ${PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  add_custom_target(windows_package
    COMMAND ${make_zip} ${windows_package} --date ${RELEASE_DATE} --groff ${ZAPDIR_GROFF}
            binary:${folder}/zapdir.exe=${WINDOWS_BINARY_DIR}/zapdir.exe
            binary:${folder}/telcwd.exe=${WINDOWS_BINARY_DIR}/telcwd.exe
            manual:${folder}/zapdir.txt=${CMAKE_BINARY_DIR}/man/zapdir.1
            manual:${folder}/telcwd.txt=${CMAKE_BINARY_DIR}/man/telcwd.1
            text:${folder}/README.txt=${CMAKE_SOURCE_DIR}/README.md
            text:${folder}/LICENSE.txt=${CMAKE_SOURCE_DIR}/LICENSE
    BYPRODUCTS ${windows_package}
    COMMENT "Writing the Windows package ${PACKAGE_NAME}-${PROJECT_VERSION}-win64.zip"
    VERBATIM)
  add_dependencies(windows_package windows_programs)
  add_dependencies(packages windows_package)
  if(TARGET deb_package)
    add_dependencies(deb_package windows_package)
  endif()
elseif(Python3_FOUND AND TARGET windows_programs)
  message(STATUS "Windows package skipped: groff not found (package groff-base)")
elseif(Python3_FOUND)
  message(STATUS "Windows package skipped: the Windows programs are off")
endif()

# The Linux archive, for any Linux on this processor: the static programs,
# stripped, their manual pages, LICENSE and README.md in one folder named
# like the archive.
if(ZAPDIR_STATIC_OFF)
  message(STATUS "Linux archive skipped: ${ZAPDIR_STATIC_OFF}")
elseif(NOT Python3_FOUND)
  message(STATUS "Linux archive skipped: Python 3 writes it (package python3)")
else()
  set(folder ${PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(linux_archive ${ZAPDIR_PACKAGE_DIRECTORY}/${folder}.tar.gz)
  add_custom_target(linux_archive
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/packaging/make_tar.py ${linux_archive}
            --date ${RELEASE_DATE} --strip ${CMAKE_STRIP}
            program:${folder}/bin/zapdir=$<TARGET_FILE:zapdir_static>
            program:${folder}/bin/telcwd=$<TARGET_FILE:telcwd_static>
            file:${folder}/share/man/man1/zapdir.1=${CMAKE_BINARY_DIR}/man/zapdir.1
            file:${folder}/share/man/man1/telcwd.1=${CMAKE_BINARY_DIR}/man/telcwd.1
            file:${folder}/LICENSE=${CMAKE_SOURCE_DIR}/LICENSE
            file:${folder}/README.md=${CMAKE_SOURCE_DIR}/README.md
    BYPRODUCTS ${linux_archive}
    COMMENT "Writing the Linux archive ${folder}.tar.gz"
    VERBATIM)
  add_dependencies(linux_archive zapdir_static telcwd_static)
  add_dependencies(packages linux_archive)
  if(TARGET deb_package)
    add_dependencies(deb_package linux_archive)
  endif()
endif()

if(TARGET arm64_programs)
  add_dependencies(packages arm64_programs-packages)
endif()
