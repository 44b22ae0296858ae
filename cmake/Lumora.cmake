# With LUMORA_SHARED_PCH (scripts/test.sh turns it on) the libraries share
# two precompiled headers, each built once, instead of building one per
# library: with unity batches a library has few units, and making its header
# costs more than the units save by it.
option(LUMORA_SHARED_PCH "Libraries share their precompiled headers" OFF)

# lumora_precompile_headers(<target> <pch.h or pch_widgets.h of src/>)
function(lumora_precompile_headers target header)
  if(NOT LUMORA_SHARED_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/${header})
    return()
  endif()
  get_filename_component(_stem ${header} NAME_WE)
  set(_owner lumora_shared_${_stem})
  if(NOT TARGET ${_owner})
    # The header is made with the fewest Qt definitions (the compiler refuses
    # it where one is missing) and is taken where more are defined.
    set(_source ${PROJECT_BINARY_DIR}/${_owner}.cpp)
    if(NOT EXISTS ${_source})
      file(WRITE ${_source} "// Builds the shared precompiled header ${header}.\n")
    endif()
    add_library(${_owner} STATIC ${_source})
    set_target_properties(${_owner} PROPERTIES AUTOMOC OFF)
    if(_stem STREQUAL "pch_widgets")
      target_link_libraries(${_owner} PUBLIC Qt6::Widgets)
    else()
      target_link_libraries(${_owner} PUBLIC Qt6::Core Qt6::Gui)
    endif()
    target_precompile_headers(${_owner} PRIVATE ${PROJECT_SOURCE_DIR}/src/${header})
    set_source_files_properties(${_source} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_owner})
endfunction()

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
    lumora_precompile_headers(lumora_${name} pch_widgets.h)
  else()
    lumora_precompile_headers(lumora_${name} pch.h)
  endif()
endfunction()

# Compile options of the test code alone (the test binaries and their support
# library), after the build type's: scripts/test.sh compiles the tests with
# less optimisation than the libraries they test, as their own code is thin
# and the optimiser spends most of a test build's time on it.
set(LUMORA_TEST_CXX_FLAGS "" CACHE STRING "Extra compile options of the test code")
separate_arguments(LUMORA_TEST_COMPILE_OPTIONS UNIX_COMMAND "${LUMORA_TEST_CXX_FLAGS}")

# lumora_test(<name> [SHARDS n] LIBS libs... [UNSANITIZED files...])
# One GoogleTest binary per subsystem: tests/<name>/*.cpp -> test_<name>.
# The UNSANITIZED files (names in tests/<name>/) are left out of the
# sanitizer build: their cases run in the normal build only.
# With SHARDS, ctest runs the binary as n tests (name.1 .. name.n) that each
# run a part of its cases, so a long binary spreads over the cores; they are
# started first.
function(lumora_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS;UNSANITIZED" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(LUMORA_SANITIZE)
    foreach(_file ${ARG_UNSANITIZED})
      list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${_file})
    endforeach()
  endif()
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock lumora_testsupport)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(test_${name} PRIVATE ${LUMORA_TEST_COMPILE_OPTIONS})
  target_precompile_headers(test_${name} REUSE_FROM lumora_testsupport)
  # Its moc file list is empty (a test's moc output is included by its unit):
  # loading the header would cost seconds for nothing.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/test_${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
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
