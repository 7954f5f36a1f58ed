# The parts list with a QML engine of its own per test case: with no importer published, over a
# stand-in that counts its reads and calls, and over the real importer.
orbelant_add_gtest(partListEngineTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/partListEngineTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS ui)
