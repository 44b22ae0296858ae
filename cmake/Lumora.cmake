# lumora_subsystem(<name> [DEPENDS libs...])
# Builds every .cpp of the calling folder (not of its subfolders) into the
# static library lumora_<name>. Sources are globbed so a new unit needs no
# edit here; re-run cmake (ninja does it by itself) after adding files.
# A folder with no unit yet gives an interface library that only carries its
# dependencies. Libraries link one way only: DEPENDS names lower layers
# (see cmake/Layers.cmake).
function(lumora_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _units CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _units)
    add_library(lumora_${name} INTERFACE)
    target_include_directories(lumora_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(lumora_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(lumora_${name} STATIC ${_sources})
  target_include_directories(lumora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lumora_${name} PUBLIC ${ARG_DEPENDS})
  # Model libraries get no widget header in their precompiled header.
  if("Qt6::Widgets" IN_LIST ARG_DEPENDS)
    target_precompile_headers(lumora_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/pch_widgets.h)
  else()
    target_precompile_headers(lumora_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/pch.h)
  endif()
endfunction()

# lumora_test(<name> [SHARDS n] LIBS libs...)
# One GoogleTest binary per subsystem: tests/<name>/*.cpp -> test_<name>.
# With SHARDS, ctest runs the binary as n tests (name.1 .. name.n) that each
# run a part of its cases, so a long binary spreads over the cores; they are
# started first.
function(lumora_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock lumora_testsupport)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(test_${name} REUSE_FROM lumora_testsupport)
  set(_environment "QT_QPA_PLATFORM=offscreen;LUMORA_HOME=${PROJECT_SOURCE_DIR};LUMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND test_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_environment}" TIMEOUT 900)
    return()
  endif()
  math(EXPR _last "${ARG_SHARDS} - 1")
  foreach(_shard RANGE 0 ${_last})
    math(EXPR _number "${_shard} + 1")
    add_test(NAME ${name}.${_number} COMMAND test_${name})
    set_tests_properties(${name}.${_number} PROPERTIES
      ENVIRONMENT "${_environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_shard}"
      TIMEOUT 900 COST 1000)
  endforeach()
endfunction()
