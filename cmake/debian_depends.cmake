# Read by CPack as it writes the Debian package (CPACK_PROJECT_CONFIG_FILE):
# the package depends on the C library from the highest GLIBC_ version among
# the symbols that its programs take from it, as objdump lists them. The C
# library's package holds the dynamic loader too, which arm64 programs name
# as well; a program that needed any other shared library would need a
# dependency that nothing here can name, so the package is then refused.
set(glibc 0)
foreach(program ${CPACK_ZAPDIR_PROGRAMS})
  execute_process(COMMAND ${CPACK_ZAPDIR_OBJDUMP} -p -T ${program}
                  OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "NEEDED +[^ \n]+" needed "${dump}")
  foreach(library ${needed})
    if(NOT library MATCHES " (libc\\.so\\.6|ld-linux[-a-z0-9_]*\\.so\\.[0-9]+)$")
      message(FATAL_ERROR "${program} needs ${library}, for which the package has no dependency")
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBC_[0-9][0-9.]*" versions "${dump}")
  foreach(version ${versions})
    string(REPLACE "GLIBC_" "" version ${version})
    if(version VERSION_GREATER glibc)
      set(glibc ${version})
    endif()
  endforeach()
endforeach()
if(glibc VERSION_EQUAL 0)
  message(FATAL_ERROR "No GLIBC_ version found in ${CPACK_ZAPDIR_PROGRAMS}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${glibc})")
