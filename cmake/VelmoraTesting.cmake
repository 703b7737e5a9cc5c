# The program's own operator new and delete, counting allocations (tests/support/AllocationCounter.h):
# linked into every test program and into each benchmark whose sources include the header.
if(VELMORA_BUILD_TESTS OR VELMORA_BUILD_BENCHMARKS)
  add_library(velmora_allocation_counter OBJECT ${CMAKE_SOURCE_DIR}/tests/support/AllocationCounter.cpp)
  target_include_directories(velmora_allocation_counter PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(velmora_allocation_counter PRIVATE velmora_warnings)
endif()

# velmora_see_private_headers(<target>): the target sees the whole trees of the engine and the plot control,
# not only their public headers (tests and benchmarks reach the parts they measure), ahead of the staged
# public roots so that each header is reached under one path.
function(velmora_see_private_headers name)
  foreach(library velmoracalc_private bkSurface_private)
    if(TARGET ${library})
      get_target_property(folders ${library} INTERFACE_INCLUDE_DIRECTORIES)
      target_include_directories(${name} BEFORE PRIVATE ${folders})
    endif()
  endforeach()
endfunction()

# velmora_add_test(<name> [QT] SOURCES ... LIBS ...): one GoogleTest program registered with CTest, each
# of its tests a CTest test of its own (run in a process of its own). QT: the program links Qt.
function(velmora_add_test name)
  if(NOT VELMORA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_test_support velmora_allocation_counter
                        GTest::gtest GTest::gtest_main velmora_warnings)
  velmora_see_private_headers(${name})
  # The tests' own code builds with less optimisation than the code under test: most of a test
  # program's build is its test bodies, and they run briefly.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
  # GoogleTest's header, precompiled once for all programs without Qt, which share one set of flags. Qt's
  # flags differ, and a header of its own for each of the few Qt programs costs more than it saves.
  if(NOT ARG_QT)
    get_property(owner GLOBAL PROPERTY VELMORA_TEST_PCH_OWNER)
    if(owner)
      target_precompile_headers(${name} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
      set_property(GLOBAL PROPERTY VELMORA_TEST_PCH_OWNER ${name})
    endif()
  endif()
  # CTest runs the tests side by side: OpenBLAS, where it serves LAPACK, keeps to one thread in each
  # instead of every test starting a spinning thread per core. Each property takes one entry only:
  # the discovery hands a list on element by element.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VELMORA_SETTINGS_DIR=${CMAKE_BINARY_DIR}/test-settings"
               ENVIRONMENT_MODIFICATION "OPENBLAS_NUM_THREADS=set:1")
endfunction()

# velmora_add_tests_in(<prefix> [QT] LIBS ...): one test program, <prefix>_tests, of every *Test.cpp of the
# current folder; a new test file joins it at the next build. The files of a folder share a program:
# their helpers live in anonymous namespaces, and a folder's CMakeLists.txt gives what one file needs
# (a definition, a library) to <prefix>_tests.
function(velmora_add_tests_in prefix)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(tests)
    if(ARG_QT)
      velmora_add_test(${prefix}_tests QT SOURCES ${tests} LIBS ${ARG_LIBS})
    else()
      velmora_add_test(${prefix}_tests SOURCES ${tests} LIBS ${ARG_LIBS})
    endif()
  endif()
endfunction()

# velmora_add_benchmark(<name> SOURCES ... LIBS ...): one Google Benchmark program (not run by CTest).
function(velmora_add_benchmark name)
  if(NOT VELMORA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main velmora_warnings)
  velmora_see_private_headers(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  foreach(src ${ARG_SOURCES})
    file(STRINGS ${src} counts REGEX "^#include \"AllocationCounter.h\"")
    if(counts)
      target_link_libraries(${name} PRIVATE velmora_allocation_counter)
      break()
    endif()
  endforeach()
endfunction()

# velmora_add_benchmarks_in(<prefix> LIBS ...): one benchmark program per *Bench.cpp of the current folder.
function(velmora_add_benchmarks_in prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp)
  foreach(src ${benches})
    get_filename_component(stem ${src} NAME_WE)
    velmora_add_benchmark(${prefix}_${stem} SOURCES ${src} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
