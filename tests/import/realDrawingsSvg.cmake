# SVG drawings as drawing programs write them, through the parts library's and the controller's readers.
orbelant_add_gtest(realDrawingsSvgTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/realDrawingsSvgTest.cpp
  LABELS import controller)
