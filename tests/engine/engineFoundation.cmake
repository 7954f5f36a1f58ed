# Engine object, geometry primitives and part grouping.
orbelant_add_gtest(polygonNestingCoreTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/polygonNestingObjectTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/polygonNestingGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/polygonNestingGroupsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exactGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/congruenceTest.cpp
  LABELS engine)

# Guards the test frame itself: several labels and several environment entries reach each case.
orbelant_add_gtest(testFrameEnvironmentTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/testFrameEnvironmentTest.cpp
  ENVIRONMENT ORBELANT_FRAME_A=1 ORBELANT_FRAME_B=two
  LABELS frame unit)
