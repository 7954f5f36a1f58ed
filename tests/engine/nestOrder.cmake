# The main entry point, its order and score, and largest-first placement.
orbelant_add_gtest(nestOrderTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestOrderTest.cpp
  LABELS engine)
# QUILLON_SEMI is read once per process.
orbelant_add_gtest(nestOrderSemiSwitchTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestOrderSemiSwitchTest.cpp
  ENVIRONMENT QUILLON_SEMI=1
  LABELS engine)
