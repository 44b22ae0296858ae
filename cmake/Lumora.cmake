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

# lumora_test(<name> LIBS libs...)
# One GoogleTest binary per subsystem: tests/<name>/*.cpp -> test_<name>.
function(lumora_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock lumora_testsupport)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(test_${name} REUSE_FROM lumora_testsupport)
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMORA_HOME=${PROJECT_SOURCE_DIR};LUMORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
    TIMEOUT 900)
endfunction()
