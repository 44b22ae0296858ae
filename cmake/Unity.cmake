# Unity builds (-DCMAKE_UNITY_BUILD=ON, as scripts/test.sh builds) compile
# the units of one library together. A unit whose file-local names clash
# with another unit of its folder is compiled on its own: list it here,
# relative to the source folder. Prefer distinct file-local names in new code.
set(LUMORA_UNITY_SKIP
)

function(lumora_apply_unity_skips)
  foreach(rel ${LUMORA_UNITY_SKIP})
    set(file ${PROJECT_SOURCE_DIR}/${rel})
    if(rel MATCHES "^tests/")
      set(scope ${PROJECT_SOURCE_DIR}/tests)
    elseif(rel MATCHES "^bench/")
      set(scope ${PROJECT_SOURCE_DIR}/bench)
    else()
      get_filename_component(scope ${file} DIRECTORY)
    endif()
    if(EXISTS ${file} AND IS_DIRECTORY ${scope})
      set_source_files_properties(${file} DIRECTORY ${scope} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
