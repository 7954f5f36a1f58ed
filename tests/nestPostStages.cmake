# The post-optimisation stages after the consolidation: drain, elimination, resettle, pair
# rebalance and final compaction, with stand-in engines.
orbelant_add_gtest(nestingPostStagesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingDrainTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRebalanceTest.cpp
  LABELS pipeline)
