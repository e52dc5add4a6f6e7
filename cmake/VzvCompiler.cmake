# Compiler settings shared by every target: warnings, floating point, sanitizers, ccache.

find_program(VZV_CCACHE ccache)
if(VZV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${VZV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VZV_CCACHE})
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra
  # Floating point must give the same results on every machine: no fused multiply-add.
  -ffp-contract=off
  # Source locations in logs and reports read "src/core/...", not the build machine's path.
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(VZV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
