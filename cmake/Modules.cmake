# Helpers shared by every folder's CMakeLists.txt.
#
#   orl_subdirectories()           add every sub-folder that has a CMakeLists.txt
#   orl_library(NAME [SHARED] [SOURCES ...] [DEPS ...] [PUBLIC_INCLUDE dir])
#       a library; without SOURCES it takes every *.cpp/*.c of the folder
#   orl_tests(NAME [DEPS ...] [SOURCES ...] [GUI] [LABELS ...])
#       one GoogleTest executable of tests/*.cpp (or SOURCES), run by CTest
#   orl_fuzz(NAME SOURCES ... DEPS ... [CORPUS dir] [SECONDS n])
#       a libFuzzer target, built and run only with ORL_FUZZ
#   orl_benchmark(NAME SOURCES ... DEPS ...)
#   orl_font_dumps(TARGET SCRIPT script [SCRIPT_ARGS ...] FONTS "name|path" ...
#                  [DEPENDS ...] [ALL])
#       runs Debian's python3 SCRIPT [SCRIPT_ARGS] FONT OUT for each font into
#       <binary dir>/fonts/<name>.txt; TARGET builds them all
#       a Google Benchmark executable (built, not run by CTest)

set(ORL_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set_property(GLOBAL PROPERTY ORL_FUZZ_TARGETS "")

function(orl_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT child STREQUAL "tests")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(orl_library name)
  cmake_parse_arguments(A "SHARED;STATIC" "PUBLIC_INCLUDE" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(NOT A_SOURCES)
    # A folder whose sources are still to come: an interface target keeps
    # its dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ORL_ROOT})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDE})
  else()
    target_include_directories(${name} PUBLIC ${ORL_ROOT})
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

function(orl_tests name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${name} ${A_SOURCES} ${ORL_ROOT}/cmake/test_env.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock)
  if(NOT "GTest::gtest_main" IN_LIST A_DEPS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    ORL_SOURCE_DIR="${ORL_ROOT}" ORL_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests"
    ORL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(env "ORL_CONFIG_ROOT=${CMAKE_CURRENT_BINARY_DIR}/${name}.home" ${A_ENV})
  if(A_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" LABELS "${A_LABELS}")
endfunction()

function(orl_fuzz name)
  cmake_parse_arguments(A "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ORL_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  set(seed "")
  if(A_CORPUS)
    set(seed ${A_CORPUS})
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${corpus} -DSEED=${seed}
            -DSECONDS=${A_SECONDS} -P ${ORL_ROOT}/cmake/RunFuzzer.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY ORL_FUZZ_TARGETS ${name})
endfunction()

function(orl_finish_fuzz_targets)
  get_property(targets GLOBAL PROPERTY ORL_FUZZ_TARGETS)
  add_custom_target(fuzz_all)
  if(targets)
    add_dependencies(fuzz_all ${targets})
  endif()
endfunction()

function(orl_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

function(orl_font_dumps target)
  cmake_parse_arguments(A "ALL" "SCRIPT" "SCRIPT_ARGS;FONTS;DEPENDS" ${ARGN})
  set(dumps "")
  foreach(entry ${A_FONTS})
    string(REPLACE "|" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 font)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/fonts/${name}.txt)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fonts
      COMMAND /usr/bin/python3 ${A_SCRIPT} ${A_SCRIPT_ARGS} ${font} ${out}
      DEPENDS ${A_SCRIPT} ${A_DEPENDS} ${font}
      COMMENT "Dumping the glyphs of ${name}")
    list(APPEND dumps ${out})
  endforeach()
  if(A_ALL)
    add_custom_target(${target} ALL DEPENDS ${dumps})
  else()
    add_custom_target(${target} DEPENDS ${dumps})
  endif()
endfunction()
