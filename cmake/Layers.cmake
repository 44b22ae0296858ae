# The layers of src/, lowest first, and the check that keeps includes one way.
#
# A unit may include headers of a lower rank, of its own folder, and of
# another folder of its own rank only along an edge listed in
# LUMORA_LAYER_EDGES. Model folders include no Qt Widgets header. Run at
# configure time (lumora_check_layers) and as the ctest test "layers":
#   cmake -DLUMORA_SOURCE_DIR=<repo> -DLUMORA_WIDGETS_INCLUDE=<QtWidgets dir> -P cmake/Layers.cmake
# LUMORA_ADDED_EDGES (script mode, pairs like LUMORA_LAYER_EDGES) adds edges
# to the listed ones, to try one out before listing it.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
endif()

# folder (below src/) and rank. A file belongs to the longest folder that
# holds it; every folder of src/ gets a line here (a planned one too, so its
# rank is settled before its code lands).
set(LUMORA_LAYERS
  platform         0
  platform/kit     1
  platform/gdi     2
  foundation       3
  colour           4
  imaging          5
  # vector objects, their codec, undo, hit tests and painting: the design
  # files, the views and printing read and draw them
  vector           6
  colour_controls  7
  views            8
  files            9
  filemanager      9
  viewer           10
  # the tool framework: tool form base, tool palette, shortcuts, undo window
  tools            11
  # the tool families, one folder each
  pens             12
  draw             12
  fill             12
  text             12
  spread           12
  palette          12
  selection        12
  effects          12
  repeat           12
  vectortool       12
  grouping         12
  combo            12
  weave            12
  vectorio         12
  vectorizer       12
  mapping3d        12
  print            12
  # the wiring of the tool windows and the program's start
  app              13
)
# Folders whose units are model code: no widget header.
set(LUMORA_MODEL_FOLDERS platform platform/kit colour imaging vector)

# The includes allowed between two folders of one rank, as pairs
# "from to": no other, and no circle among them.
set(LUMORA_LAYER_EDGES
  filemanager files
  pens        palette
  draw        pens
  draw        palette
  fill        pens
  fill        palette
  text        palette
  spread      pens
  spread      palette
  effects     palette
  repeat      pens
  repeat      selection
  print       repeat
  weave       print
  combo       palette
  grouping    palette
  grouping    effects
  vectortool  vectorizer
  vectortool  vectorio
)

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

# Sets out_var to the rank of a folder of LUMORA_LAYERS, or to "" for a name
# that is none.
function(_lumora_rank_of folder out_var)
  set(_rank "")
  list(FIND LUMORA_LAYERS "${folder}" _at)
  math(EXPR _odd "${_at} % 2")
  if(_at GREATER -1 AND _odd EQUAL 0)
    math(EXPR _at "${_at} + 1")
    list(GET LUMORA_LAYERS ${_at} _rank)
  endif()
  set(${out_var} "${_rank}" PARENT_SCOPE)
endfunction()

# Sets edges_var to the listed edges and LUMORA_ADDED_EDGES as "from>to"
# items, and faults_var to what is wrong with them: a name that is no folder,
# an edge between two ranks, a circle.
function(_lumora_edges edges_var faults_var)
  set(_pairs ${LUMORA_LAYER_EDGES} ${LUMORA_ADDED_EDGES})
  set(_edges "")
  set(_faults "")
  list(LENGTH _pairs _n)
  math(EXPR _odd "${_n} % 2")
  if(_odd)
    list(APPEND _faults "LUMORA_LAYER_EDGES: an edge without its second folder")
    list(REMOVE_AT _pairs -1)
    math(EXPR _n "${_n} - 1")
  endif()
  set(_nodes "")
  if(_n GREATER 0)
    math(EXPR _last "${_n} - 2")
    foreach(_i RANGE 0 ${_last} 2)
      math(EXPR _j "${_i} + 1")
      list(GET _pairs ${_i} _from)
      list(GET _pairs ${_j} _to)
      _lumora_rank_of("${_from}" _from_rank)
      _lumora_rank_of("${_to}" _to_rank)
      if(_from_rank STREQUAL "" OR _to_rank STREQUAL "")
        list(APPEND _faults "edge ${_from} -> ${_to}: names a folder without a rank")
      elseif(NOT _from_rank EQUAL _to_rank)
        list(APPEND _faults "edge ${_from} -> ${_to}: joins two ranks; only folders of one rank need an edge")
      else()
        list(APPEND _edges "${_from}>${_to}")
        list(APPEND _nodes ${_from} ${_to})
      endif()
    endforeach()
  endif()
  # Takes away, again and again, the folders no remaining edge leaves, with
  # the edges into them; what is left lies on a circle or leads into one.
  list(REMOVE_DUPLICATES _nodes)
  set(_left ${_edges})
  set(_changed TRUE)
  while(_changed)
    set(_changed FALSE)
    foreach(_node ${_nodes})
      set(_out ${_left})
      list(FILTER _out INCLUDE REGEX "^${_node}>")
      if(NOT _out)
        list(REMOVE_ITEM _nodes ${_node})
        list(FILTER _left EXCLUDE REGEX ">${_node}$")
        set(_changed TRUE)
      endif()
    endforeach()
  endwhile()
  if(_nodes)
    list(JOIN _nodes ", " _text)
    list(APPEND _faults "the listed edges run in a circle (through or into it: ${_text})")
  endif()
  set(${edges_var} "${_edges}" PARENT_SCOPE)
  set(${faults_var} "${_faults}" PARENT_SCOPE)
endfunction()

# Checks every unit below <source>/src; returns the faults found in out_var.
function(lumora_layer_faults source widgets_include out_var)
  _lumora_edges(_edges _faults)
  set(_widgets "")
  if(widgets_include AND IS_DIRECTORY "${widgets_include}")
    file(GLOB _widgets RELATIVE "${widgets_include}" "${widgets_include}/Q*")
  endif()
  file(GLOB_RECURSE _units RELATIVE "${source}/src" "${source}/src/*.h" "${source}/src/*.cpp")
  foreach(_unit ${_units})
    _lumora_folder_of("${_unit}" _folder)
    if(NOT _folder)
      # src/ itself holds the precompiled headers; a folder needs its rank.
      if(_unit MATCHES "/")
        list(APPEND _faults "src/${_unit}: its folder has no rank in cmake/Layers.cmake")
      endif()
      continue()
    endif()
    _lumora_rank_of(${_folder} _rank)
    list(FIND LUMORA_MODEL_FOLDERS ${_folder} _model)
    file(STRINGS "${source}/src/${_unit}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(_line ${_includes})
      if(_line MATCHES "include[ \t]*\"([^\"]+)\"")
        set(_header "${CMAKE_MATCH_1}")
        _lumora_folder_of("${_header}" _target)
        if(NOT _target OR _target STREQUAL _folder)
          continue()
        endif()
        _lumora_rank_of(${_target} _target_rank)
        if(_target_rank GREATER _rank)
          list(APPEND _faults "src/${_unit}: includes ${_header} of a higher layer (${_folder} -> ${_target})")
        elseif(_target_rank EQUAL _rank AND NOT "${_folder}>${_target}" IN_LIST _edges)
          list(APPEND _faults "src/${_unit}: includes ${_header} along an edge not listed in LUMORA_LAYER_EDGES (${_folder} -> ${_target})")
        endif()
      elseif(_model GREATER -1 AND _line MATCHES "include[ \t]*<([^>]+)>")
        set(_header "${CMAKE_MATCH_1}")
        if(_header MATCHES "^QtWidgets(/|$)" OR _header IN_LIST _widgets)
          list(APPEND _faults "src/${_unit}: model code includes the widget header <${_header}>")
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
