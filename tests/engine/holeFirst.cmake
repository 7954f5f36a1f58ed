# The hole-first fill pass: its records, orders and budgets, and the pass itself.
orbelant_add_gtest(holeFirstTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/holeFirstRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/holeFirstPassTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/holeFirstRegionTest.cpp
  LABELS engine)
# QUILLON_HOLE_AXIS_SAMPLES is read once per process.
orbelant_add_gtest(holeFirstSampleSwitchTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/holeFirstSampleSwitchTest.cpp
  ENVIRONMENT QUILLON_HOLE_AXIS_SAMPLES=2
  LABELS engine)
orbelant_add_gtest(holeFirstStopTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/holeFirstStopTest.cpp
  LABELS engine threads)
