# Build settings shared by every target of the project.

set(TEXELKIT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wundef -Wcast-align -Wnon-virtual-dtor)
if(TEXELKIT_WERROR)
  list(APPEND TEXELKIT_WARNINGS -Werror)
endif()

if(TEXELKIT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TEXELKIT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every target of ours: warnings, and the repository root as include root, so
# that includes read "texelkit/texelkit.h" or "support/console.h".
function(texelkit_target target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${TEXELKIT_WARNINGS}>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic $<$<BOOL:${TEXELKIT_WERROR}>:-Werror>>)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Labels of the tests of one GoogleTest executable, kept in cmake/TestLabels.cmake
# and read by texelkit_add_gtest:
# texelkit_test_labels(<executable> [PROCESS] [PROCESS_TESTS <patterns>...] [SLOW_TESTS <patterns>...])
# PROCESS: every test starts programs or child processes; PROCESS_TESTS: only
# those that match. SLOW_TESTS: tests over a second in the asan build.
# Patterns are GoogleTest filter patterns ("Suite.Name", "Suite.*"); a slow
# test among the PROCESS_TESTS is named in both lists by the same pattern.
function(texelkit_test_labels executable)
  cmake_parse_arguments(ARG "PROCESS" "" "PROCESS_TESTS;SLOW_TESTS" ${ARGN})
  if(ARG_PROCESS AND ARG_PROCESS_TESTS)
    message(FATAL_ERROR "${executable}: PROCESS marks every test; PROCESS_TESTS is for some of them")
  endif()
  set_property(GLOBAL PROPERTY TEXELKIT_PROCESS_${executable} ${ARG_PROCESS})
  set_property(GLOBAL PROPERTY TEXELKIT_PROCESS_TESTS_${executable} ${ARG_PROCESS_TESTS})
  set_property(GLOBAL PROPERTY TEXELKIT_SLOW_TESTS_${executable} ${ARG_SLOW_TESTS})
endfunction()

# One GoogleTest executable per test source; each test case is a ctest test.
# A source named *_posix_test.cpp is built only for POSIX systems and one named
# *_windows_test.cpp only for Windows; callers check if(TARGET <name>).
# texelkit_add_gtest(<source> [LIBS <libs>...])
# Every test is labelled `unit` (runs in the test's own process) or `process`
# (starts programs or child processes), and also `slow` when it is one, as
# texelkit_test_labels gives them; `ctest -LE slow` leaves the slow ones out.
function(texelkit_add_gtest source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(name ${source} NAME_WE)
  if((WIN32 AND name MATCHES "_posix_test$") OR (NOT WIN32 AND name MATCHES "_windows_test$"))
    return()
  endif()
  add_executable(${name} ${source})
  texelkit_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  get_property(all_process GLOBAL PROPERTY TEXELKIT_PROCESS_${name})
  get_property(process_tests GLOBAL PROPERTY TEXELKIT_PROCESS_TESTS_${name})
  get_property(slow_tests GLOBAL PROPERTY TEXELKIT_SLOW_TESTS_${name})
  if(CMAKE_CROSSCOMPILING)
    # Each start goes through the emulator (wine): one test per executable,
    # with every label its cases have.
    set(labels unit)
    if(all_process OR process_tests)
      set(labels process)
    endif()
    if(slow_tests)
      list(APPEND labels slow)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    return()
  endif()

  # One discovery per label set, each with its --gtest_filter (a union of
  # patterns less another union), so that every test is found once, under its
  # own name. The sets: [kind, filter, slow].
  string(JOIN ":" slow ${slow_tests})
  set(kind unit)
  if(all_process)
    set(kind process)
  endif()
  if(NOT process_tests)
    set(sets "${kind}|*-${slow}|" "${kind}|${slow}|slow")
  else()
    # The slow tests that start processes are the patterns both lists name.
    string(JOIN ":" process ${process_tests})
    set(slow_process)
    foreach(pattern IN LISTS slow_tests)
      if(pattern IN_LIST process_tests)
        list(APPEND slow_process ${pattern})
      endif()
    endforeach()
    string(JOIN ":" slow_process ${slow_process})
    set(sets "unit|*-${process}:${slow}|" "process|${process}-${slow}|" "unit|${slow}-${process}|slow"
             "process|${slow_process}|slow")
  endif()
  # A list of several labels does not survive discovery's own PROPERTIES, so
  # the slow ones get theirs from an include file read after the tests' own.
  set(relabel "")
  set(index 0)
  foreach(set IN LISTS sets)
    string(REPLACE "|" ";" set "${set}")
    list(GET set 0 label)
    list(GET set 1 filter)
    list(GET set 2 slow_set)
    string(REGEX REPLACE "[-:]$" "" filter "${filter}")
    if(filter STREQUAL "" OR filter MATCHES "^-")
      continue()  # a set with no tests
    endif()
    math(EXPR index "${index} + 1")
    set(list_name ${name}_tests_${index})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}" TEST_LIST ${list_name}
                         PROPERTIES LABELS ${label})
    if(slow_set)
      string(APPEND relabel "if(${list_name})\n  set_tests_properties(\${${list_name}} PROPERTIES LABELS \"${label};slow\")\nendif()\n")
    endif()
  endforeach()
  if(relabel)
    set(relabel_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_slow_labels.cmake)
    file(WRITE ${relabel_file} "${relabel}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${relabel_file})
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TestLabels.cmake)
