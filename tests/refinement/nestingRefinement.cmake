# Refinement kernel: prepared shapes, exact predicates, clearance tests, validators and the
# candidate search; the refinement search over multi-sheet layouts (score, identity, selection).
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
orbelant_add_gtest(nestingRefinementLayoutTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementScoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementBaselineTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementSelectionTest.cpp
  LABELS engine)
orbelant_add_gtest(nestingRefinementRefineTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementRefineTest.cpp
  LABELS engine)
orbelant_add_gtest(nestingRefinementRefineThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingRefinementRefineThreadsTest.cpp
  LABELS threads)
