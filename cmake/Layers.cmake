# The layers of src/, lowest first, and the check that keeps includes one way.
#
# A unit may include headers of its own folder's rank or below; folders of one
# rank (the tool folders) may include each other. Model folders include no Qt
# Widgets header. Run at configure time (lumora_check_layers) and as the ctest
# test "layers":
#   cmake -DLUMORA_SOURCE_DIR=<repo> -DLUMORA_WIDGETS_INCLUDE=<QtWidgets dir> -P cmake/Layers.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()

# folder (below src/) and rank. A file belongs to the longest folder that
# holds it; a new subsystem folder gets a line here.
set(LUMORA_LAYERS
  platform         0
  platform/kit     1
  platform/gdi     2
  foundation       3
  colour           4
  imaging          5
  vector           6
  colour_controls  7
  views            8
  files            9
  filemanager      9
  viewer           10
  tools            11
  pens             11
  draw             11
  fill             11
  text             11
  spread           11
  palette          11
  selection        11
  effects          11
  repeat           11
  grouping         11
  combo            11
  weave            11
  vectorio         11
  vectorizer       11
  mapping3d        11
  print            11
  app              12
)
# Folders whose units are model code: no widget header.
set(LUMORA_MODEL_FOLDERS platform platform/kit colour imaging vector)

# Sets out_var to the folder (a key of LUMORA_LAYERS) that holds `path`
# (relative to src/), or to "" when none does.
function(_lumora_folder_of path out_var)
  set(_best "")
  set(_bestlen 0)
  set(_layers ${LUMORA_LAYERS})
  list(LENGTH _layers _n)
  math(EXPR _last "${_n} - 1")
  foreach(_i RANGE 0 ${_last} 2)
    list(GET _layers ${_i} _folder)
    string(LENGTH "${_folder}/" _len)
    string(SUBSTRING "${path}" 0 ${_len} _head)
    if(_head STREQUAL "${_folder}/" AND _len GREATER _bestlen)
      set(_best ${_folder})
      set(_bestlen ${_len})
    endif()
  endforeach()
  set(${out_var} "${_best}" PARENT_SCOPE)
endfunction()

function(_lumora_rank_of folder out_var)
  list(FIND LUMORA_LAYERS "${folder}" _at)
  math(EXPR _at "${_at} + 1")
  list(GET LUMORA_LAYERS ${_at} _rank)
  set(${out_var} ${_rank} PARENT_SCOPE)
endfunction()

# Checks every unit below <source>/src; returns the faults found in out_var.
function(lumora_layer_faults source widgets_include out_var)
  set(_faults "")
  set(_widgets "")
  if(widgets_include AND IS_DIRECTORY "${widgets_include}")
    file(GLOB _widget_headers RELATIVE "${widgets_include}" "${widgets_include}/Q*")
    set(_widgets ${_widget_headers})
  endif()
  file(GLOB_RECURSE _units RELATIVE "${source}/src" "${source}/src/*.h" "${source}/src/*.cpp")
  foreach(_unit ${_units})
    _lumora_folder_of("${_unit}" _folder)
    if(NOT _folder)
      continue()
    endif()
    _lumora_rank_of(${_folder} _rank)
    list(FIND LUMORA_MODEL_FOLDERS ${_folder} _model)
    file(STRINGS "${source}/src/${_unit}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(_line ${_includes})
      if(_line MATCHES "include[ \t]*\"([^\"]+)\"")
        _lumora_folder_of("${CMAKE_MATCH_1}" _target)
        if(_target)
          _lumora_rank_of(${_target} _target_rank)
          if(_target_rank GREATER _rank)
            list(APPEND _faults "src/${_unit}: includes ${CMAKE_MATCH_1} of a higher layer (${_folder} -> ${_target})")
          endif()
        endif()
      elseif(_model GREATER -1 AND _line MATCHES "include[ \t]*<(QtWidgets/)?([A-Za-z]+)>")
        if(CMAKE_MATCH_1 OR CMAKE_MATCH_2 IN_LIST _widgets)
          list(APPEND _faults "src/${_unit}: model code includes the widget header <${CMAKE_MATCH_1}${CMAKE_MATCH_2}>")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out_var} "${_faults}" PARENT_SCOPE)
endfunction()

function(lumora_check_layers source widgets_include)
  lumora_layer_faults("${source}" "${widgets_include}" _faults)
  if(_faults)
    list(JOIN _faults "\n  " _text)
    message(FATAL_ERROR "Layering check failed:\n  ${_text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  lumora_check_layers("${LUMORA_SOURCE_DIR}" "${LUMORA_WIDGETS_INCLUDE}")
  message(STATUS "Layering check passed")
endif()
