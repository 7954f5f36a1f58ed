# Nest run pipeline: worker object and records, run preparation, material plan, result checks
# and sheet compaction.
orbelant_add_gtest(nestingRunFrameTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingWorkerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingWorkerQueuedTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRunPrepareTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingIdentityTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingCompactionTest.cpp
  LABELS pipeline)

# The engine hand-over across threads; run under ThreadSanitizer too. (The queued delivery test
# stays out of this label: its hand-over happens inside Qt, which ThreadSanitizer cannot see.)
orbelant_add_gtest(nestingWorkerThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingWorkerThreadsTest.cpp
  LABELS threads)

# The placement loop and the finishing stages of a nest run.
orbelant_add_gtest(nestingRunStagesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingPlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingFinalTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingFinalCongruenceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRunFlowTest.cpp
  LABELS pipeline)

# A whole nest run with the real engine on a worker thread.
orbelant_add_gtest(nestingRunEndToEndTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingRunEndToEndTest.cpp
  LABELS pipeline engine
  TIMEOUT 120)

# Structural recipes of large jobs and stamped repeats of a sheet.
orbelant_add_gtest(nestingStructuralTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingStructuralTest.cpp
  LABELS pipeline)

# Large jobs of repeated plates with the real engine: lane recipes, template offers, stamps.
orbelant_add_gtest(nestingStructuralEndToEndTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingStructuralEndToEndTest.cpp
  LABELS pipeline engine
  TIMEOUT 300)

# The tail column pack with engine stand-ins.
orbelant_add_gtest(nestingTailPackTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingTailPackTest.cpp
  LABELS pipeline)

# The tail column pack with its strip trials on several threads (also under ThreadSanitizer).
orbelant_add_gtest(nestingTailPackThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingTailPackThreadsTest.cpp
  LABELS pipeline threads)

# The fill job of the worker: its rules with a scripted engine and a fill with the real one.
orbelant_add_gtest(nestingFillTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingFillTest.cpp
  LABELS pipeline engine)

# A fill stopped from another thread while the real engine places.
orbelant_add_gtest(nestingFillThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingFillThreadsTest.cpp
  LABELS threads engine)

# The optimise job of the worker: its rules with a scripted search and runs of the real one.
orbelant_add_gtest(nestingWorkerRefineTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingWorkerRefineTest.cpp
  LABELS pipeline engine)

# A nest run, a fill of its free space and an optimise of the filled layout, each on a thread.
orbelant_add_gtest(nestingWorkerFollowUpThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingWorkerFollowUpThreadsTest.cpp
  LABELS threads engine
  TIMEOUT 120)

# The repeat-aware filler fill of each sheet: its arithmetic by table, its candidates, winner
# and application with a scripted routine.
orbelant_add_gtest(nestingRepeatFillTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingRepeatFillTest.cpp
  LABELS pipeline)
orbelant_add_gtest(nestingRunStopThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingRunStopThreadsTest.cpp
  LABELS threads engine)
