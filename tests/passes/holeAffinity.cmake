# The final hole-affinity pass of a nest run and its in-hole search.
orbelant_add_gtest(holeAffinityTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/holeSearchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/holeAffinityPassTest.cpp
  LABELS pipeline)
