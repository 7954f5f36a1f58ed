# DXF drawings at their real size and handedness: units, the y axis through nest and export,
# hidden layers and polyline bulges, through the parts library and the job's own import.
orbelant_add_gtest(realDrawingsDxfTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/dxfDrawings.h
    ${CMAKE_CURRENT_LIST_DIR}/realDrawingsDxfTest.cpp
  LABELS import controller threads)
