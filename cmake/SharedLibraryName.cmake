# lumora_shared_library_name(<var> <name part> <library files...>)
# Sets <var> to the versioned file name (the SONAME, e.g. "libcurl.so.4") of
# the first of the library files whose name holds <name part>: the name the
# program opens at run time, matching the headers it was built with.
function(lumora_shared_library_name var part)
  foreach(_lib ${ARGN})
    get_filename_component(_file "${_lib}" NAME)
    if(_file MATCHES "${part}" AND EXISTS "${_lib}")
      get_filename_component(_real "${_lib}" REALPATH)
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${_real}" OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc ERROR_QUIET)
      if(_rc EQUAL 0 AND _dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
        set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        message(STATUS "Opened at run time: ${CMAKE_MATCH_1}")
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "No shared library file name found for ${part} in: ${ARGN}")
endfunction()
