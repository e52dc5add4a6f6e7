# vzv_add_test(<name> [GAME] [DISPLAY] [CAREER_SAVE] [LABEL <label>] [PREFIX <prefix>] SOURCES <files...>
#              LIBS <libraries...>)
# Builds one GoogleTest executable and registers its tests with CTest. GAME marks the tests of
# the game's code, which run with the check of typed database reads on (the engine's tests
# convert on purpose). LABEL gives the tests a CTest label (`ctest -L <label>`). PREFIX goes
# before the CTest name of each test: two executables of one folder built from the same test
# files need it, as CTest keeps one set of properties (label, working folder) per name. DISPLAY marks
# tests that open real windows: label "display", run on SDL's offscreen driver (Mesa's software
# renderer through EGL, no X server) with two rendering threads and without Mesa's shader cache
# (which would write under the home folder and keep a writer thread alive at the exit's leak
# check). CAREER_SAVE gives the tests the career save the fixture "career_save" writes once per
# run (a headless career of 40 days on seed 7, tests/app/CMakeLists.txt): its path is
# VZV_CAREER_SAVE, and tests/app/CareerSave.h puts it in a harness run's saves to load at start.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(vzv_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(vzv_test_main PUBLIC GTest::gtest platform)
add_library(vzv_game_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(vzv_game_test_main PUBLIC GTest::gtest database platform)
target_compile_definitions(vzv_game_test_main PRIVATE VZV_GAME_TESTS)

# Test code is never the hot path: unoptimised and with line tables only it builds in under half
# the time, while the code under test keeps the build's own flags (these come after them).
set(VZV_TEST_COMPILE_OPTIONS -O0 -g1)
target_compile_options(vzv_test_main PRIVATE ${VZV_TEST_COMPILE_OPTIONS})
target_compile_options(vzv_game_test_main PRIVATE ${VZV_TEST_COMPILE_OPTIONS})

# The career save the fixture "career_save" writes, rewritten each run.
set(VZV_CAREER_SAVE ${PROJECT_BINARY_DIR}/fixtures/career7.cdb)

# The network ports the tests of this build tree run the game on: the game's port P (a player's
# connection binds P + 1) and the race server's P + 2 (its clients listen on P + 3). They are
# derived from the build folder, so that the tests of two trees on one machine (two worktrees,
# a CI run and a developer's) never meet on a port; the locks vzv_game_port and vzv_race_port
# keep one tree's tests apart. Between 10000 and 29999, below the system's ephemeral ports.
# -DVZV_TEST_GAME_PORT=<n> chooses P by hand. The tests get them as VZV_GAME_PORT and
# VZV_RACE_PORT, which the program reads (VZV_TEST_PORTS_ENV, for `env` on a test's command).
if(NOT VZV_TEST_GAME_PORT)
  string(MD5 vzv_tree_hash "${PROJECT_BINARY_DIR}")
  string(SUBSTRING "${vzv_tree_hash}" 0 6 vzv_tree_hash)
  math(EXPR VZV_TEST_GAME_PORT "10000 + (0x${vzv_tree_hash} % 5000) * 4")
endif()
math(EXPR VZV_TEST_RACE_PORT "${VZV_TEST_GAME_PORT} + 2")
set(VZV_TEST_PORTS_ENV VZV_GAME_PORT=${VZV_TEST_GAME_PORT} VZV_RACE_PORT=${VZV_TEST_RACE_PORT})
message(STATUS "The tests' network ports: game ${VZV_TEST_GAME_PORT}, race ${VZV_TEST_RACE_PORT}")

# Test files compile in batches (unity build): a third of the time of one by one. Names at a test
# file's namespace scope must therefore differ from those of the other files of its executable.
option(VZV_UNITY_TESTS "Compile each test executable's files in batches" ON)

function(vzv_add_test name)
  cmake_parse_arguments(ARG "GAME;DISPLAY;CAREER_SAVE" "LABEL;PREFIX" "SOURCES;LIBS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # The environment goes on the command line: the test properties carry one list only.
  set(runner env ${VZV_TEST_PORTS_ENV})
  if(ARG_DISPLAY)
    set(ARG_LABEL display)
    list(APPEND runner SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 MESA_SHADER_CACHE_DISABLE=true)
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
  target_compile_options(${name} PRIVATE ${VZV_TEST_COMPILE_OPTIONS})
  if(VZV_UNITY_TESTS)
    # A test file is compiled together with up to seven others of its executable: the headers
    # they share are read once. Each file is included once, so the anonymous-namespace fixture
    # classes its tests derive from are no hazard there.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ARG_GAME)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vzv_game_test_main GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vzv_test_main GTest::gmock)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Each test runs in a scratch folder of its own under $TMPDIR, with its own XDG_DATA_HOME
  # (tests/support/TestMain.cpp); nothing is written below the build folder.
  set(properties ENVIRONMENT_MODIFICATION "VZV_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}")
  if(ARG_LABEL)
    list(APPEND properties LABELS ${ARG_LABEL})
  endif()
  # Tests that hold a machine-wide resource (a fixed network port) never run side by side. The
  # discovered tests' properties cannot carry a list (several locks): a script CTest reads after
  # the discovery gives them the locks.
  if(ARG_RESOURCE_LOCK)
    set(locks_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_locks.cmake)
    file(WRITE ${locks_script}
      "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES RESOURCE_LOCK \"${ARG_RESOURCE_LOCK}\")\nendif()\n")
  endif()
  if(ARG_CAREER_SAVE)
    target_compile_definitions(${name} PRIVATE VZV_CAREER_SAVE="${VZV_CAREER_SAVE}")
    list(APPEND properties FIXTURES_REQUIRED career_save)
  endif()
  # Tests that draw or walk the program take tens of seconds to minutes where most take under
  # one: CTest starts the costliest first, so that on a fresh build (no timings recorded yet) the
  # longest do not start last and run on alone at the end.
  if(ARG_DISPLAY OR ARG_CAREER_SAVE)
    list(APPEND properties COST 60)
  endif()
  # The cases are listed when CTest starts; on a busy machine a program's start can take longer
  # than CMake's 5 seconds, and one listing cut short stops the whole run.
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
  if(ARG_RESOURCE_LOCK)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${locks_script})
  endif()
endfunction()
