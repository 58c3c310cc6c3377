# The flags of the project's own targets, as interface libraries that each
# target links: none reaches a target that does not ask for it (GoogleTest's
# own, say), and each is written here alone.

option(ZAPDIR_WARNINGS_AS_ERRORS "Fail the build on any warning" ON)
set(PROJECT_WARNINGS -Wall -Wextra)
if(ZAPDIR_WARNINGS_AS_ERRORS)
  list(APPEND PROJECT_WARNINGS -Werror)
endif()

# Every build: the warnings, and the version that Zapdir's --version prints.
add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE ${PROJECT_WARNINGS})
target_compile_definitions(project_options INTERFACE PROJECT_VERSION="${PROJECT_VERSION}")
