# claimprint_test(NAME SOURCES... LIBS ...): one GoogleTest binary, registered with CTest.
# Every test binary links tests/common (offscreen Qt, pinned fonts, en_US numbers).
# Test sources are compiled lighter than the libraries they test (which keep the build type's
# flags): -O2 and full debug information for GoogleTest's macros were half the build on a small
# machine. Every target on the tests' precompiled header takes them, the header's holder too.
set(CLAIMPRINT_TEST_COMPILE_OPTIONS "")
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(CLAIMPRINT_TEST_COMPILE_OPTIONS -O1 -g1)
endif()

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

# ---- Precompiled headers
# Qt's and GoogleTest's headers are most of each file's compile time. Three small holder
# targets build them once (Qt Core, Qt widgets, tests) and every C++ target of the tree reuses
# the one its links call for: claimprint_apply_pch(), called once after every folder is added,
# walks all targets, so new folders and libraries are covered without naming them.
option(CLAIMPRINT_PCH "Precompile the Qt and GoogleTest headers" ON)

set(CLAIMPRINT_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <functional> <map>
  <memory> <optional> <set> <sstream> <stdexcept> <string> <string_view> <vector>)
set(CLAIMPRINT_PCH_CORE ${CLAIMPRINT_PCH_STD} <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QList>
  <QString> <QStringList> <QVariant>)
set(CLAIMPRINT_PCH_GUI ${CLAIMPRINT_PCH_CORE} <QApplication> <QBuffer> <QCheckBox> <QComboBox> <QDialog>
  <QFrame> <QImage> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QTreeWidget> <QVBoxLayout> <QWidget>)

# The holder's compile flags must be those of the targets that reuse it: same language
# standard and warnings (global), same position independence (Qt asks for it everywhere).
function(claimprint_pch_holder name headers)
  set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Holds the precompiled headers other targets reuse.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# Qt modules (and the test main) a target links, directly or through our libraries.
function(claimprint_collect_links target out)
  set(seen ${${out}})
  get_target_property(type ${target} TYPE)
  set(props INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND props LINK_LIBRARIES)
  endif()
  foreach(prop ${props})
    get_target_property(links ${target} ${prop})
    if(NOT links)
      continue()
    endif()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT TARGET ${link} OR link IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${link})
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        claimprint_collect_links(${link} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(claimprint_targets_of dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    claimprint_targets_of(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(claimprint_apply_pch)
  if(NOT CLAIMPRINT_PCH)
    return()
  endif()
  claimprint_pch_holder(claimprint_pch_core "${CLAIMPRINT_PCH_CORE}" Qt6::Core)
  claimprint_pch_holder(claimprint_pch_gui "${CLAIMPRINT_PCH_GUI}" Qt6::Widgets)
  if(TARGET claimprint_testmain)
    claimprint_pch_holder(claimprint_pch_test "${CLAIMPRINT_PCH_GUI};<gtest/gtest.h>" claimprint_testmain)
    target_compile_options(claimprint_pch_test PRIVATE ${CLAIMPRINT_TEST_COMPILE_OPTIONS})
  endif()
  claimprint_targets_of(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    # Fuzz targets compile with -fsanitize=fuzzer, which a header built without it cannot serve.
    if(target MATCHES "^claimprint_pch_" OR target MATCHES "^fuzz_")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # C sources would look for a C header the holders do not make.
    get_target_property(sources ${target} SOURCES)
    set(cxx FALSE)
    set(c FALSE)
    foreach(s ${sources})
      if(s MATCHES "\\.c$")
        set(c TRUE)
      elseif(s MATCHES "\\.(cpp|cc|cxx)$")
        set(cxx TRUE)
      endif()
    endforeach()
    if(c OR NOT cxx)
      continue()
    endif()
    set(links "")
    claimprint_collect_links(${target} links)
    if(target STREQUAL "claimprint_testmain")
      target_compile_options(${target} PRIVATE ${CLAIMPRINT_TEST_COMPILE_OPTIONS})
      continue()
    elseif(claimprint_testmain IN_LIST links AND TARGET claimprint_pch_test)
      set(holder claimprint_pch_test)
      target_compile_options(${target} PRIVATE ${CLAIMPRINT_TEST_COMPILE_OPTIONS})
    elseif(Qt6::Widgets IN_LIST links)
      set(holder claimprint_pch_gui)
    elseif(Qt6::Core IN_LIST links OR Qt6::Gui IN_LIST links)
      set(holder claimprint_pch_core)
    else()
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endforeach()
endfunction()
