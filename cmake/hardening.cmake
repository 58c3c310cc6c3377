# The flags that only the host builds (native and arm64) take: the
# hardening of every native target, and the sanitizers of the tests' twins.

# The native programs' hardening, as Debian hardens its packages. A flag
# that the compiler refuses for its processor (-fcf-protection is x86's) is
# left out.
include(CheckCXXCompilerFlag)
add_library(zapdir_hardening INTERFACE)
set(hardening_flags -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZAPDIR_CXX_ACCEPTS${flag}" accepted)
  check_cxx_compiler_flag(${flag} ${accepted})
  if(${accepted})
    list(APPEND hardening_flags ${flag})
  endif()
endforeach()
target_compile_options(zapdir_hardening INTERFACE ${hardening_flags} -fPIE -Wformat -Werror=format-security)
target_link_options(zapdir_hardening INTERFACE -Wl,-z,relro -Wl,-z,now -Wl,--as-needed)
# Every native program is a position-independent executable but the static
# ones, which link the same objects at a fixed address: -static and -pie
# together would ask for -static-pie.
add_library(zapdir_position_independent INTERFACE)
target_link_options(zapdir_position_independent INTERFACE -pie)

# The sanitized twins of the native programs and the unit tests, which the
# test workflow turns on (ZAPDIR_SANITIZERS); the other builds leave them out.
option(ZAPDIR_SANITIZERS "Build the sanitized programs and unit tests" OFF)
add_library(zapdir_sanitizers INTERFACE)
if(ZAPDIR_SANITIZERS)
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(zapdir_sanitizers INTERFACE ${sanitizer_flags})
  target_link_options(zapdir_sanitizers INTERFACE ${sanitizer_flags})
endif()
