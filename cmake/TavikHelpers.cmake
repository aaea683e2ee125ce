# tavik_add_tests(<name> SOURCES <files...> LIBS <targets...>)
#   One GoogleTest executable registered with CTest. Tests run in their own
#   build folder; fixtures are found through TAVIK_TEST_DATA (the folder's
#   tests/data directory), and another folder's through TAVIK_SOURCE_ROOT (the
#   project's source folder). Folders added after testing/ get its helpers
#   (tavik_test_support, "testing/test_support.hpp"). An executable whose
#   name ends in _physics_test holds long whole-program checks against
#   physics: its tests carry the CTest label "physics", which the test script
#   runs once, in the optimised build on the full thread count; a build
#   configured with TAVIK_PHYSICS_TESTS off (the sanitizer build, which does
#   not run them) leaves them out.
function(tavik_add_tests name)
  if(NOT TAVIK_TESTS)
    return()
  endif()
  if(name MATCHES "_physics_test$" AND NOT TAVIK_PHYSICS_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tavik_register_executable(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(TARGET tavik_test_support)
    target_link_libraries(${name} PRIVATE tavik_test_support)
  endif()
  target_compile_definitions(${name} PRIVATE
    TAVIK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TAVIK_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  # The physics checks are the longest tests: their cost puts them first in a
  # parallel run that has no timings of an earlier one (a fresh clone), so the
  # run does not end waiting for one of them started last.
  set(labels "")
  set(cost "")
  if(name MATCHES "_physics_test$")
    set(labels physics)
    set(cost COST 1000)
  endif()
  # A folder may rank one executable's tests above the others': ${name}_COST
  # (the physics checks whose runs take longest, so that they start first).
  if(DEFINED ${name}_COST)
    set(cost COST ${${name}_COST})
  endif()
  # A folder may give one executable's tests a timeout: ${name}_TIMEOUT.
  set(timeout "")
  if(DEFINED ${name}_TIMEOUT)
    set(timeout TIMEOUT ${${name}_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ${timeout} ${cost} ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1" LABELS "${labels}")
endfunction()

# tavik_add_fuzzer(<name> SOURCE <file> CORPUS <dir> LIBS <targets...>)
#   A libFuzzer target (entry LLVMFuzzerTestOneInput). Built with clang and
#   TAVIK_FUZZ it is a real fuzzer; otherwise it links a small driver that feeds
#   every file of the seed corpus once, so the target keeps building and its
#   seeds keep passing in every ctest run.
function(tavik_add_fuzzer name)
  if(NOT TAVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  tavik_register_executable(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(TAVIK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name}_seeds COMMAND ${name} -runs=0 ${ARG_CORPUS})
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_driver.cpp)
    add_test(NAME ${name}_seeds COMMAND ${name} ${ARG_CORPUS})
  endif()
endfunction()

# tavik_add_library(<name> <folder>)
#   The folder's library from every .cpp in it (and in the sub-folders given
#   after SUBDIRS), with the project root as include root ("runtime/units.hpp").
#   Static in the optimised build; shared in the sanitizer build (see
#   TAVIK_LIBRARY_KIND in the top CMakeLists.txt).
function(tavik_add_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;LIBS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  add_library(${name} ${TAVIK_LIBRARY_KIND} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# tavik_add_test_folder(<prefix> LIBS <targets...>)
#   Every tests/*_test.cpp of the folder becomes its own test executable
#   <prefix>_<file>, so one unfinished test file cannot hold up the others.
function(tavik_add_test_folder prefix)
  if(NOT TAVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    tavik_add_tests(${prefix}_${stem} SOURCES ${t} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# tavik_add_program(<program> SOURCE <main.cpp> LIBS <targets...>)
#   A program executable (target <program>_exe, file bin/<program>) over its
#   folder's library.
function(tavik_add_program program)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  add_executable(${program}_exe ${ARG_SOURCE})
  tavik_register_executable(${program}_exe PROGRAM)
  set_target_properties(${program}_exe PROPERTIES OUTPUT_NAME ${program})
  target_link_libraries(${program}_exe PRIVATE ${ARG_LIBS})
endfunction()

# tavik_add_fuzz_folder(<prefix> LIBS <targets...>)
#   Every fuzz/<name>_fuzz.cpp of the folder becomes the fuzz target
#   <prefix>_<name>_fuzz, with its seeds in tests/data/fuzz/<name>/.
function(tavik_add_fuzz_folder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(f ${fuzzers})
    get_filename_component(stem ${f} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" corpus ${stem})
    tavik_add_fuzzer(${prefix}_${stem} SOURCE ${f}
      CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/tests/data/fuzz/${corpus} LIBS ${ARG_LIBS})
  endforeach()
endfunction()

# tavik_add_program_tests(<prefix> <program>)
#   Gives every test of the folder the path of the built program (as
#   TAVIK_MESH_EXE for tavik_mesh) and of the bundled examples
#   (TAVIK_EXAMPLES), the build tree's folder of meshed hulls shared by the
#   test processes (TAVIK_TEST_CACHE), and
#   builds the program before its tests.
function(tavik_add_program_tests prefix program)
  if(NOT TAVIK_TESTS)
    return()
  endif()
  string(TOUPPER ${program} macro)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    if(NOT TARGET ${prefix}_${stem})
      continue()
    endif()
    target_compile_definitions(${prefix}_${stem} PRIVATE
      ${macro}_EXE="$<TARGET_FILE:${program}_exe>"
      TAVIK_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
      TAVIK_TEST_CACHE="${PROJECT_BINARY_DIR}/test-cache")
    add_dependencies(${prefix}_${stem} ${program}_exe)
  endforeach()
endfunction()
