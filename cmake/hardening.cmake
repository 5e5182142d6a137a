# Hardening for every program built here, as Debian builds its packages:
# position-independent executables, the stack protector, a read-only GOT
# (relro with bindnow) and the fortified C library calls. Included before the
# first target, since the options are taken when a target is made.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(OUTPUT_VARIABLE inkpost_pie_message LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  message(STATUS "Hardening: no position-independent executables (${inkpost_pie_message})")
endif()

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "INKPOST_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    add_compile_options(${flag})
  endif()
endforeach()

foreach(flag -Wl,-z,relro -Wl,-z,now)
  string(MAKE_C_IDENTIFIER "INKPOST_LINKS${flag}" supported)
  check_linker_flag(CXX ${flag} ${supported})
  if(${supported})
    add_link_options(${flag})
  endif()
endforeach()

# The fortified calls need the optimiser (glibc warns without it, and the
# warning is an error here) and would hide faults from the sanitizers, whose
# own checks replace them. A -D_FORTIFY_SOURCE of the packager's own, in
# CMAKE_CXX_FLAGS, is left as it is; the compiler's built-in one is replaced.
# One SHELL: group, so that a target's own -U_FORTIFY_SOURCE (the fault
# library's) is not merged away as a duplicate of this one.
if(INKPOST_SANITIZE OR CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  set(INKPOST_FORTIFY OFF)
else()
  set(INKPOST_FORTIFY ON)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:SHELL:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>")
endif()
