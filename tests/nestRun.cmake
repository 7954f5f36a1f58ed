# Nest run pipeline: worker object and records, run preparation, material plan, result checks
# and sheet compaction.
orbelant_add_gtest(nestingRunFrameTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingWorkerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingRunPrepareTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingIdentityTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingCompactionTest.cpp
  LABELS pipeline)

# The engine hand-over and the queued delivery across threads; run under ThreadSanitizer too.
orbelant_add_gtest(nestingWorkerThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestingWorkerThreadsTest.cpp
  LABELS threads)
