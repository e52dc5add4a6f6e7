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
  # Each test program links much of the game and the instrumented build makes them large (about
  # 200 MB each): position-dependent executables carry no dynamic relocations, and compressed
  # line tables keep reports' files and lines at a third of the room, so the whole test build fits
  # a small disk.
  add_compile_options(-gz)
  add_link_options(-no-pie -Wl,--compress-debug-sections=zlib)
endif()

# Gives every executable made so far below _dir the sanitizer's defaults (SanitizerDefaults.cpp).
# Called once at the end of the top-level list, when every target exists.
function(vzv_add_sanitizer_defaults _dir)
  get_property(targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    vzv_add_sanitizer_defaults(${folder})
  endforeach()
endfunction()

# The race's tick calls many small functions of other libraries; optimised at link time it runs
# about an eighth fewer instructions. Off by default: every test executable would pay the
# longer link.
if(VZV_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT VZV_LTO_SUPPORTED OUTPUT VZV_LTO_ERROR LANGUAGES C CXX)
  if(VZV_LTO_SUPPORTED)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  else()
    message(WARNING "link-time optimisation is not supported here: ${VZV_LTO_ERROR}")
  endif()
endif()
