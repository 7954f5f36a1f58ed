# The post-optimisation stages after the consolidation: drain, elimination, resettle, pair
# rebalance and final compaction, with stand-in engines.
orbelant_add_gtest(nestingPostStagesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingDrainTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRebalanceTest.cpp
  LABELS pipeline)

# The stages whose engine calls run side by side, with a stand-in on several threads (also under
# ThreadSanitizer).
orbelant_add_gtest(nestingPostStagesThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingPostStagesThreadsTest.cpp
  LABELS pipeline threads)

# The switches of the pair rebalance and the late-sheet search are read once per process: one
# program per setting.
function(orbelant_add_post_switch_test name suite allow seOptOn)
  orbelant_add_gtest(${name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingPostSwitchesTest.cpp
    ENVIRONMENT ${ARGN}
    LABELS pipeline)
  target_compile_definitions(${name} PRIVATE SWITCH_SUITE=${suite} SWITCHES_ALLOW=${allow}
    SE_OPT_ON=${seOptOn})
endfunction()
# Everything unset: the optimisation switch is on, the other two are off.
orbelant_add_post_switch_test(nestingPostSwitchesUnsetTest PostSwitchesUnset 0 1)
orbelant_add_post_switch_test(nestingPostSwitchesOnTest PostSwitchesOn 1 1
  QUILLON_LEGACY_PAIR_REBALANCE=1 QUILLON_LATE_SHEET=1)
orbelant_add_post_switch_test(nestingPostSwitchesOptimisationOffTest PostSwitchesOptimisationOff 0 0
  QUILLON_SE_OPT=0 QUILLON_LEGACY_PAIR_REBALANCE=1 QUILLON_LATE_SHEET=1)
# Only the integer 1 turns the rebalance and the late-sheet search on.
orbelant_add_post_switch_test(nestingPostSwitchesTwoTest PostSwitchesTwo 0 1
  QUILLON_SE_OPT=7 QUILLON_LEGACY_PAIR_REBALANCE=2 QUILLON_LATE_SHEET=2)
