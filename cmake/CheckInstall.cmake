# Installs the build BUILD into PREFIX and checks the layout the program looks
# for: bin/lumora beside ../share/lumora/resources.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE _result OUTPUT_QUIET)
if(_result)
  message(FATAL_ERROR "cmake --install failed: ${_result}")
endif()
foreach(_file bin/lumora share/lumora/resources/Registry.ini share/lumora/resources/Bin/English.duv)
  if(NOT EXISTS ${PREFIX}/${_file})
    message(FATAL_ERROR "the install lacks ${_file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
