# Engine object, geometry primitives and part grouping.
orbelant_add_gtest(polygonNestingCoreTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/polygonNestingObjectTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/polygonNestingGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/polygonNestingGroupsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exactGeometryTest.cpp
  LABELS engine)
