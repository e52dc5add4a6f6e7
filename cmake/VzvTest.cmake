# vzv_add_test(<name> SOURCES <files...> LIBS <libraries...>)
# Builds one GoogleTest executable and registers its tests with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(vzv_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
target_link_libraries(vzv_test_main PUBLIC GTest::gtest)

function(vzv_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vzv_test_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Tests run below this folder, each in a scratch folder of its own (tests/support/TestMain.cpp).
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
  file(MAKE_DIRECTORY ${work})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${work}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${work}/xdg;VZV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
