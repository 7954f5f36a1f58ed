# The job store's records of runs: status marks, run tracking, stored nest results, the
# saves around a run and a result that later edits of its job made out of date. The run
# threads here are stand-ins that only wait to be stopped.
orbelant_add_gtest(jobStoreRecordsTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreMarksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreResultsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreRunSavesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreOutOfDateTest.cpp
  LABELS controller)
