# DXF drawings at their real size and handedness: units, the y axis through nest and export,
# hidden layers and polyline bulges, through the parts library and the job's own import.
orbelant_add_gtest(realDrawingsDxfTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfDrawings.h
    ${CMAKE_CURRENT_LIST_DIR}/realDrawingsDxfTest.cpp
  LABELS import controller threads)
