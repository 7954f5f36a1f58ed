# Parts library: closed loops, part grouping and measures, library rows, restoring, SVG import.
orbelant_add_gtest(partImportTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/partLoopsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/partMeasuresTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/partImportControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/partImportRowsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/partImportRestoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/svgImportTest.cpp
  LABELS import)
orbelant_add_gtest(partImportFilesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/partImportFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drawnGeometryCasesTest.cpp
  LABELS import threads)
