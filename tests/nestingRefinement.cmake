# Refinement kernel: prepared shapes, exact predicates, clearance tests and validators.
orbelant_add_gtest(nestingRefinementKernelTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementShapesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementValidatorsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementPropertyTest.cpp
  LABELS engine)
orbelant_add_gtest(nestingRefinementThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementThreadsTest.cpp
  LABELS threads)
