# The layers check on small source trees under the build folder, each with
# one planted fault (and one with none): the check must fail naming it.
# lumora_layers_case(<name> <expected output regex> [ADDED_EDGES from to ...]
#                    UNITS <path below src> <included header> ...)
# A header in <> is written as is, any other in quotes.
function(lumora_layers_case name expected)
  cmake_parse_arguments(ARG "" "" "ADDED_EDGES;UNITS" ${ARGN})
  set(_root ${CMAKE_CURRENT_BINARY_DIR}/layers_cases/${name})
  file(REMOVE_RECURSE ${_root})
  list(LENGTH ARG_UNITS _n)
  math(EXPR _last "${_n} - 2")
  foreach(_i RANGE 0 ${_last} 2)
    math(EXPR _j "${_i} + 1")
    list(GET ARG_UNITS ${_i} _unit)
    list(GET ARG_UNITS ${_j} _header)
    if(NOT _header MATCHES "^<")
      set(_header "\"${_header}\"")
    endif()
    file(WRITE ${_root}/src/${_unit} "#include ${_header}\n")
  endforeach()
  string(REPLACE ";" "\\;" _edges "${ARG_ADDED_EDGES}")
  add_test(NAME layers.${name} COMMAND ${CMAKE_COMMAND} -DLUMORA_SOURCE_DIR=${_root}
    -DLUMORA_WIDGETS_INCLUDE=${LUMORA_WIDGETS_INCLUDE} "-DLUMORA_ADDED_EDGES=${_edges}"
    -P ${PROJECT_SOURCE_DIR}/cmake/Layers.cmake)
  set_tests_properties(layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endfunction()

# Downward, along a listed edge, and Qt Gui in model code: all allowed.
lumora_layers_case(clean "Layering check passed" UNITS
  tools/Tool.cpp viewer/MainImage.h
  draw/Draw.cpp pens/PenManager.h
  vector/Shape.cpp <QPainterPath>
  files/File.cpp vector/Shape.h)
lumora_layers_case(tools_to_pens "src/tools/Tool.cpp: includes pens/PenManager.h of a higher layer \\(tools -> pens\\)"
  UNITS tools/Tool.cpp pens/PenManager.h)
lumora_layers_case(vector_to_files "src/vector/Shape.cpp: includes files/Design.h of a higher layer"
  UNITS vector/Shape.cpp files/Design.h)
lumora_layers_case(unlisted_family_edge "src/fill/Fill.cpp: includes text/Text_F.h along an edge not listed in LUMORA_LAYER_EDGES \\(fill -> text\\)"
  UNITS fill/Fill.cpp text/Text_F.h)
lumora_layers_case(listed_edge_backwards "\\(palette -> pens\\)" UNITS palette/Palette.cpp pens/PenManager.h)
lumora_layers_case(model_widget_header "src/imaging/Image.cpp: model code includes the widget header <QWidget>"
  UNITS imaging/Image.cpp <QWidget>)
lumora_layers_case(vector_widget_header "src/vector/Shape.h: model code includes the widget header <QtWidgets/QPushButton>"
  UNITS vector/Shape.h <QtWidgets/QPushButton>)
lumora_layers_case(folder_without_rank "src/sketch/Sketch.cpp: its folder has no rank"
  UNITS sketch/Sketch.cpp viewer/MainImage.h)
lumora_layers_case(edge_circle "the listed edges run in a circle \\(through or into it: [a-z, ]*palette"
  ADDED_EDGES palette draw UNITS draw/Draw.cpp pens/PenManager.h)
lumora_layers_case(edge_across_ranks "edge tools -> pens: joins two ranks"
  ADDED_EDGES tools pens UNITS tools/Tool.cpp viewer/MainImage.h)
