# Unity builds (-DCMAKE_UNITY_BUILD=ON, as scripts/test.sh builds) compile
# the units of one library together. A unit whose file-local names clash
# with another unit of its folder is compiled on its own: list it here,
# relative to the source folder. Prefer distinct file-local names in new code.
set(LUMORA_UNITY_SKIP
  tests/palette/ColorChangeFormTest.cpp
  src/pens/Draw_F.cpp
  tests/viewer/MainImagePenUndoTest.cpp
  src/palette/PaletteFormPanels.cpp
  src/palette/PaletteForm.cpp
  src/palette/ColorChangeWindow.cpp
  src/viewer/MainImageCanvas.cpp
  src/viewer/MainFormOpen.cpp
  src/viewer/MainFormFile.cpp
  src/viewer/Layer_f.cpp
  tests/views/VQLayerListTest.cpp
  tests/views/VQLayerImagePaintTest.cpp
  tests/views/VQLayerImageOverviewTest.cpp
  tests/views/VQLayerFileTest.cpp
  src/files/SarvikTag.cpp
  src/files/SarvikFileRead.cpp
  src/files/DesignSave.cpp
  tests/imaging/UnionBitmapStretchTest.cpp
  src/views/VQStretchImage.cpp
  src/views/VQRuler2D.cpp
  src/views/VQLayerImageRect.cpp
  src/views/VQLayerImagePaint.cpp
  src/views/VQLayerImageOutline.cpp
  src/views/VQLayerImageBackground.cpp
  src/views/VQLayerImageBack.cpp
  tests/imaging/UnionBitmapTest.cpp
  tests/imaging/UnionBitmapStreamTest.cpp
  tests/imaging/UnionBitmapPaintTest.cpp
  src/colour/controls/VQHLSMouse.cpp
  src/colour/controls/VQColorGrid.cpp
  src/colour/controls/UserColor_F.cpp
  src/colour/controls/PalFileManager.cpp
  src/colour/controls/DTPColorLibrary_F.cpp
  src/colour/controls/ColorPicker_F.cpp
  tests/kit/PsdCodecTest.cpp
  src/imaging/WorkAreaFiles.cpp
  src/imaging/UnionBitmapPaging.cpp
  src/imaging/UnionBitmapLines.cpp
  src/imaging/UnionBitmapLevels.cpp
  src/imaging/UnionBitmap.cpp
  src/platform/kit/PsdCodec.cpp
  tests/colour/UserColorLibraryFileTest.cpp
  tests/colour/PaletteTest.cpp
  tests/colour/DtpColorBookTest.cpp
  src/platform/kit/KitFileTiff.cpp
  src/platform/kit/KitFileTga.cpp
  src/platform/kit/KitFileSun.cpp
  src/platform/kit/KitFilePcx.cpp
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
