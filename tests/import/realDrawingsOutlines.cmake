# Outlines the way real drawings draw them, imported and checked against shapely's reading, and
# two whole drawings nested by the real program.
orbelant_add_gtest(realDrawingsOutlinesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/realDrawingsOutlinesTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/regressionProgram.h
  LABELS import app)
add_dependencies(realDrawingsOutlinesTest orbelant)
target_compile_definitions(realDrawingsOutlinesTest PRIVATE ORBELANT_PROGRAM="$<TARGET_FILE:orbelant>")
orbelant_add_gtest(outlineRepairTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outlineRepairTest.cpp
  LABELS import)
