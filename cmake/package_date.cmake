# The one date of every package's members, fixed and printed here at
# configure time, so that the same sources give the same packages whenever
# they are built: SOURCE_DATE_EPOCH from the environment where it is set,
# otherwise the release date at midnight UTC. A build that is part of
# another (arm64's) is given that build's date as ZAPDIR_PACKAGE_EPOCH. The
# packages depend on packaging/epoch, which changes only with the date.
if(DEFINED ZAPDIR_PACKAGE_EPOCH)
  set(origin "the build this one is part of")
elseif(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ZAPDIR_PACKAGE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(origin "SOURCE_DATE_EPOCH")
else()
  execute_process(COMMAND date -u -d ${ZAPDIR_RELEASE_DATE} +%s
                  OUTPUT_VARIABLE ZAPDIR_PACKAGE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(origin "the release date; SOURCE_DATE_EPOCH is not set")
endif()
if(NOT ZAPDIR_PACKAGE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${ZAPDIR_PACKAGE_EPOCH}\", not a count of seconds")
endif()
execute_process(COMMAND date -u -d @${ZAPDIR_PACKAGE_EPOCH} "+%Y-%m-%d %H:%M:%S UTC"
                OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Packages dated ${shown} (${origin})")
set(ZAPDIR_PACKAGE_EPOCH_FILE ${CMAKE_BINARY_DIR}/packaging/epoch)
file(CONFIGURE OUTPUT ${ZAPDIR_PACKAGE_EPOCH_FILE} CONTENT "${ZAPDIR_PACKAGE_EPOCH}\n")
