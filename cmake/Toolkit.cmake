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

# One GoogleTest executable per test source; each test case is a ctest test.
# A source named *_posix_test.cpp is built only for POSIX systems and one named
# *_windows_test.cpp only for Windows; callers check if(TARGET <name>).
# texelkit_add_gtest(<source> [LIBS <libs>...])
function(texelkit_add_gtest source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(name ${source} NAME_WE)
  if((WIN32 AND name MATCHES "_posix_test$") OR (NOT WIN32 AND name MATCHES "_windows_test$"))
    return()
  endif()
  add_executable(${name} ${source})
  texelkit_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # Each start goes through the emulator (wine): one test per executable.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endfunction()
