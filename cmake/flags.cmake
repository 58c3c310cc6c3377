# The flags of the project's own targets, as interface libraries that each
# target links: none reaches a target that does not ask for it (GoogleTest's
# own, say), and each is written here alone.

option(ZAPDIR_WARNINGS_AS_ERRORS "Fail the build on any warning" ON)
set(ZAPDIR_WARNINGS -Wall -Wextra)
if(ZAPDIR_WARNINGS_AS_ERRORS)
  list(APPEND ZAPDIR_WARNINGS -Werror)
endif()

# Every build: the warnings, and the version that Zapdir's --version prints.
add_library(zapdir_options INTERFACE)
target_compile_options(zapdir_options INTERFACE ${ZAPDIR_WARNINGS})
target_compile_definitions(zapdir_options INTERFACE ZAPDIR_VERSION="${PROJECT_VERSION}")
