# Installing and packaging. `cmake --install` puts the native programs, their
# manual pages, README and LICENSE where GNUInstallDirs says; with
# ZAPDIR_PACKAGES the target zapdir_packages writes every package into the
# build folder:
#   zapdir-telcwd_<version>_<arch>.deb and
#   zapdir-telcwd-<version>-linux-<processor>.tar.gz, arm64's from the arm64
#   sub-build; ZAPDIR.ZIP (FreeDOS) and zapdir-telcwd-<version>-win64.zip.
# Each is written again only when one of its inputs changes, and the same
# inputs give the same bytes from any clone, path, time, time zone or umask:
# the writers in packaging/ date every member by cmake/package_date.cmake's
# one date, own it by 0:0 where the format keeps an owner and give it its
# mode (0755 for folders and programs, 0644 for the rest), in the order of
# the members' names.
# A package whose tools are missing is skipped, named in one status line, so
# that no package is ever written half-filled.

set(ZAPDIR_PACKAGE_NAME zapdir-telcwd)
set(ZAPDIR_PACKAGE_AUTHOR "The Zapdir and Telcwd developers <maintainers@users.noreply.c-seed-b60e759d.example>")
set(ZAPDIR_PACKAGE_PRIMARY_SITE "https://c-seed-b60e759d.example/zapdir-telcwd/")

set(CMAKE_INSTALL_DOCDIR share/doc/${ZAPDIR_PACKAGE_NAME} CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)
# The folders an install makes are 0755 whatever the umask of the one who
# installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual pages and the Debian changelog, compressed as Debian wants:
# the most, and with no name or time stamp in the header.
find_program(ZAPDIR_GZIP gzip REQUIRED)
set(ZAPDIR_PACKAGE_OUTPUT_DIR ${CMAKE_BINARY_DIR}/packaging)
set(compressed)
foreach(page zapdir telcwd)
  configure_file(man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/man/${page}.1)
endforeach()
# The changelog's date in the form Debian wants (RFC 5322, weekday and all),
# as date gives it for the release date.
execute_process(COMMAND date -u -R -d ${ZAPDIR_RELEASE_DATE}
                OUTPUT_VARIABLE ZAPDIR_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(packaging/debian/changelog.in ${ZAPDIR_PACKAGE_OUTPUT_DIR}/changelog @ONLY)
list(APPEND compressed ${ZAPDIR_PACKAGE_OUTPUT_DIR}/changelog)
set(gzipped)
foreach(file ${compressed})
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND ${ZAPDIR_GZIP} -9nkf ${file}
                     DEPENDS ${file}
                     VERBATIM)
  list(APPEND gzipped ${file}.gz)
endforeach()
add_custom_target(zapdir_documents ALL DEPENDS ${gzipped})

# Debian's copyright file, machine-readable, with the licence's own text.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${licence}")
set(copyright_holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" licence_terms "${licence}")
string(STRIP "${licence_terms}" licence_terms)
string(REPLACE "\n\n" "\n.\n" licence_terms "${licence_terms}")
string(REPLACE "\n" "\n " licence_terms "${licence_terms}")
file(CONFIGURE OUTPUT ${ZAPDIR_PACKAGE_OUTPUT_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${ZAPDIR_PACKAGE_NAME}
Upstream-Contact: ${ZAPDIR_PACKAGE_AUTHOR}

Files: *
Copyright: ${copyright_holder}
License: Expat
 ${licence_terms}
" @ONLY)

install(TARGETS zapdir telcwd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
# A stripped install (--strip) also drops the compiler's notes.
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
install(FILES README.md ${ZAPDIR_PACKAGE_OUTPUT_DIR}/changelog.gz ${ZAPDIR_PACKAGE_OUTPUT_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
install(FILES packaging/debian/lintian-overrides DESTINATION share/lintian/overrides
        RENAME ${ZAPDIR_PACKAGE_NAME} COMPONENT programs)
# The Debian package carries the licence in its copyright file, as Debian
# asks, so LICENSE is a component of its own that the package leaves out.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)

option(ZAPDIR_PACKAGES "Make the zapdir_packages target" ON)
if(NOT ZAPDIR_PACKAGES)
  message(STATUS "Packages off: ZAPDIR_PACKAGES is OFF")
  return()
endif()

set(ZAPDIR_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR} CACHE PATH "Where the packages go")
set(packages)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
# The documents that the packages take as the build or the sources have them.
set(manual_pages ${CMAKE_BINARY_DIR}/man/zapdir.1 ${CMAKE_BINARY_DIR}/man/telcwd.1)
set(texts ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE)

# The Debian package, written by dpkg-deb (packaging/make_deb.py). A cross
# build's package is for its toolchain's Debian architecture; the native
# one's is dpkg's own.
find_program(ZAPDIR_DPKG dpkg)
find_program(ZAPDIR_DPKG_DEB dpkg-deb)
if(ZAPDIR_DPKG AND ZAPDIR_DPKG_DEB AND CMAKE_OBJDUMP AND Python3_FOUND)
  if(NOT CMAKE_CROSSCOMPILING)
    execute_process(COMMAND ${ZAPDIR_DPKG} --print-architecture
                    OUTPUT_VARIABLE ZAPDIR_DEBIAN_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  configure_file(packaging/debian/control.in ${ZAPDIR_PACKAGE_OUTPUT_DIR}/control @ONLY)
  set(deb ${ZAPDIR_PACKAGE_DIRECTORY}/${ZAPDIR_PACKAGE_NAME}_${PROJECT_VERSION}_${ZAPDIR_DEBIAN_ARCHITECTURE}.deb)
  set(documents ${CMAKE_BINARY_DIR}/man/zapdir.1.gz ${CMAKE_BINARY_DIR}/man/telcwd.1.gz
                ${CMAKE_SOURCE_DIR}/README.md ${ZAPDIR_PACKAGE_OUTPUT_DIR}/changelog.gz
                ${ZAPDIR_PACKAGE_OUTPUT_DIR}/copyright)
  set(doc usr/share/doc/${ZAPDIR_PACKAGE_NAME})
  add_custom_command(OUTPUT ${deb}
    COMMAND Python3::Interpreter ${packaging}/make_deb.py ${deb}
            --control ${ZAPDIR_PACKAGE_OUTPUT_DIR}/control --epoch ${ZAPDIR_PACKAGE_EPOCH}
            --strip ${CMAKE_STRIP} --objdump ${CMAKE_OBJDUMP}
            program:usr/bin/zapdir=$<TARGET_FILE:zapdir>
            program:usr/bin/telcwd=$<TARGET_FILE:telcwd>
            file:usr/share/man/man1/zapdir.1.gz=${CMAKE_BINARY_DIR}/man/zapdir.1.gz
            file:usr/share/man/man1/telcwd.1.gz=${CMAKE_BINARY_DIR}/man/telcwd.1.gz
            file:${doc}/README.md=${CMAKE_SOURCE_DIR}/README.md
            file:${doc}/changelog.gz=${ZAPDIR_PACKAGE_OUTPUT_DIR}/changelog.gz
            file:${doc}/copyright=${ZAPDIR_PACKAGE_OUTPUT_DIR}/copyright
            file:usr/share/lintian/overrides/${ZAPDIR_PACKAGE_NAME}=${packaging}/debian/lintian-overrides
    DEPENDS zapdir telcwd ${documents} ${packaging}/debian/lintian-overrides ${ZAPDIR_PACKAGE_OUTPUT_DIR}/control
            ${ZAPDIR_PACKAGE_EPOCH_FILE} ${packaging}/make_deb.py ${packaging}/make_tar.py
    COMMENT "Writing the Debian package ${ZAPDIR_PACKAGE_NAME}_${PROJECT_VERSION}_${ZAPDIR_DEBIAN_ARCHITECTURE}.deb"
    VERBATIM)
  list(APPEND packages ${deb})
elseif(NOT Python3_FOUND)
  message(STATUS "Debian package skipped: Python 3 writes it (package python3)")
else()
  message(STATUS "Debian package skipped: dpkg and objdump are needed (packages dpkg and binutils)")
endif()

# The sources in the FreeDOS package are the files of the commit that is
# built, as git archive gives them, never a file of the working tree that
# git does not hold. The commit is read here and kept in packaging/commit,
# which changes only with it; a new commit writes HEAD or the index, which
# makes the build configure again.
function(read_commit out_var reason_var)
  find_program(ZAPDIR_GIT git)
  if(NOT ZAPDIR_GIT)
    set(${reason_var} "git not found (package git)" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${ZAPDIR_GIT} rev-parse --show-toplevel HEAD --git-path HEAD
                          --git-path index
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE answer ERROR_VARIABLE error
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    string(REGEX REPLACE "\n.*" "" error "${error}")
    set(${reason_var} "git refuses ${CMAKE_SOURCE_DIR}: ${error}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\n" ";" answer "${answer}")
  list(GET answer 0 top)
  file(REAL_PATH ${top} top)
  file(REAL_PATH ${CMAKE_SOURCE_DIR} source)
  if(NOT top STREQUAL source)
    set(${reason_var} "${CMAKE_SOURCE_DIR} is not the top of a git checkout" PARENT_SCOPE)
    return()
  endif()
  list(GET answer 1 commit)
  list(SUBLIST answer 2 2 watched)
  list(TRANSFORM watched PREPEND ${CMAKE_SOURCE_DIR}/ REGEX "^[^/]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched})
  set(${out_var} ${commit} PARENT_SCOPE)
endfunction()

# The FreeDOS package: the DOS programs, their manual pages as text, the
# LSM, the licence and the sources.
find_program(ZAPDIR_GROFF groff)
set(make_zip Python3::Interpreter ${packaging}/make_zip.py)
if(NOT Python3_FOUND)
  message(STATUS "FreeDOS and Windows packages skipped: Python 3 writes them (package python3)")
elseif(ZAPDIR_DOS_OFF)
  message(STATUS "FreeDOS package skipped: the DOS programs are off")
elseif(ZAPDIR_GROFF)
  configure_file(packaging/freedos/ZAPDIR.LSM.in ${ZAPDIR_PACKAGE_OUTPUT_DIR}/ZAPDIR.LSM @ONLY)
  read_commit(commit no_sources)
  set(sources)
  set(commit_file ${ZAPDIR_PACKAGE_OUTPUT_DIR}/commit)
  if(no_sources)
    message(STATUS "FreeDOS package without sources: ${no_sources}")
    file(CONFIGURE OUTPUT ${commit_file} CONTENT "none\n")
  else()
    message(STATUS "FreeDOS package with the sources of commit ${commit}")
    file(CONFIGURE OUTPUT ${commit_file} CONTENT "${commit}\n")
    set(sources --commit ${commit} sources:SOURCE/ZAPDIR/SOURCES.ZIP=${CMAKE_SOURCE_DIR})
  endif()
  set(dos_package ${ZAPDIR_PACKAGE_DIRECTORY}/ZAPDIR.ZIP)
  add_custom_command(OUTPUT ${dos_package}
    COMMAND ${make_zip} ${dos_package} --epoch ${ZAPDIR_PACKAGE_EPOCH} --groff ${ZAPDIR_GROFF}
            text:APPINFO/ZAPDIR.LSM=${ZAPDIR_PACKAGE_OUTPUT_DIR}/ZAPDIR.LSM
            program:BIN/ZAPDIR.EXE=${CMAKE_BINARY_DIR}/ZAPDIR.EXE
            program:BIN/TELCWD.EXE=${CMAKE_BINARY_DIR}/TELCWD.EXE
            manual:DOC/ZAPDIR/ZAPDIR.TXT=${CMAKE_BINARY_DIR}/man/zapdir.1
            manual:DOC/ZAPDIR/TELCWD.TXT=${CMAKE_BINARY_DIR}/man/telcwd.1
            text:DOC/ZAPDIR/LICENSE.TXT=${CMAKE_SOURCE_DIR}/LICENSE
            ${sources}
    DEPENDS ${CMAKE_BINARY_DIR}/ZAPDIR.EXE ${CMAKE_BINARY_DIR}/TELCWD.EXE
            ${ZAPDIR_PACKAGE_OUTPUT_DIR}/ZAPDIR.LSM ${manual_pages} ${CMAKE_SOURCE_DIR}/LICENSE
            ${ZAPDIR_PACKAGE_EPOCH_FILE} ${commit_file} ${packaging}/make_zip.py
    COMMENT "Writing the FreeDOS package ZAPDIR.ZIP"
    VERBATIM)
  list(APPEND packages ${dos_package})
else()
  message(STATUS "FreeDOS package skipped: groff not found (package groff-base)")
endif()

# The manual pages go with the Windows programs as text, as a Windows user has
# no man command and the rules for Windows and Wine stand there.
if(Python3_FOUND AND TARGET zapdir_windows AND ZAPDIR_GROFF)
  set(folder ${ZAPDIR_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  set(windows_package ${ZAPDIR_PACKAGE_DIRECTORY}/${folder}.zip)
  add_custom_command(OUTPUT ${windows_package}
    COMMAND ${make_zip} ${windows_package} --epoch ${ZAPDIR_PACKAGE_EPOCH}
            --groff ${ZAPDIR_GROFF}
            program:${folder}/zapdir.exe=${ZAPDIR_WINDOWS_BINARY_DIR}/zapdir.exe
            program:${folder}/telcwd.exe=${ZAPDIR_WINDOWS_BINARY_DIR}/telcwd.exe
            manual:${folder}/zapdir.txt=${CMAKE_BINARY_DIR}/man/zapdir.1
            manual:${folder}/telcwd.txt=${CMAKE_BINARY_DIR}/man/telcwd.1
            text:${folder}/README.txt=${CMAKE_SOURCE_DIR}/README.md
            text:${folder}/LICENSE.txt=${CMAKE_SOURCE_DIR}/LICENSE
    DEPENDS ${ZAPDIR_WINDOWS_BINARY_DIR}/zapdir.exe ${ZAPDIR_WINDOWS_BINARY_DIR}/telcwd.exe
            ${manual_pages} ${texts} ${ZAPDIR_PACKAGE_EPOCH_FILE} ${packaging}/make_zip.py
    COMMENT "Writing the Windows package ${folder}.zip"
    VERBATIM)
  list(APPEND packages ${windows_package})
elseif(Python3_FOUND AND TARGET zapdir_windows)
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
  set(folder ${ZAPDIR_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(linux_archive ${ZAPDIR_PACKAGE_DIRECTORY}/${folder}.tar.gz)
  add_custom_command(OUTPUT ${linux_archive}
    COMMAND Python3::Interpreter ${packaging}/make_tar.py ${linux_archive}
            --epoch ${ZAPDIR_PACKAGE_EPOCH} --strip ${CMAKE_STRIP}
            program:${folder}/bin/zapdir=$<TARGET_FILE:zapdir_static>
            program:${folder}/bin/telcwd=$<TARGET_FILE:telcwd_static>
            file:${folder}/share/man/man1/zapdir.1=${CMAKE_BINARY_DIR}/man/zapdir.1
            file:${folder}/share/man/man1/telcwd.1=${CMAKE_BINARY_DIR}/man/telcwd.1
            file:${folder}/LICENSE=${CMAKE_SOURCE_DIR}/LICENSE
            file:${folder}/README.md=${CMAKE_SOURCE_DIR}/README.md
    DEPENDS zapdir_static telcwd_static ${manual_pages} ${texts} ${ZAPDIR_PACKAGE_EPOCH_FILE}
            ${packaging}/make_tar.py
    COMMENT "Writing the Linux archive ${folder}.tar.gz"
    VERBATIM)
  list(APPEND packages ${linux_archive})
endif()

# The one target that writes every package, the package workflow's. The
# sub-builds run first, as the packages take their programs.
add_custom_target(zapdir_packages DEPENDS ${packages})
add_dependencies(zapdir_packages zapdir_documents)
foreach(part zapdir_dos zapdir_windows zapdir_arm64-zapdir_packages)
  if(TARGET ${part})
    add_dependencies(zapdir_packages ${part})
  endif()
endforeach()
