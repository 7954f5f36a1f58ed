# Refinement kernel: prepared shapes, exact predicates, clearance tests, validators and the
# candidate search.
orbelant_add_gtest(nestingRefinementKernelTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementShapesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementValidatorsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementPropertyTest.cpp
  LABELS engine)
orbelant_add_gtest(nestingRefinementThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementThreadsTest.cpp
  LABELS threads)
orbelant_add_gtest(nestingRefinementSearchTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementKeysRegionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementCandidatesTest.cpp
  LABELS engine)
