# claimprint_test(NAME SOURCES... LIBS ...): one GoogleTest binary, registered with CTest.
# Every test binary links tests/common (offscreen Qt, pinned fonts, en_US numbers).
function(claimprint_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE claimprint_testmain ${T_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CLAIMPRINT_SOURCE_DIR=${PROJECT_SOURCE_DIR};CLAIMPRINT_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(claimprint_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
