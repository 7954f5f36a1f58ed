# The job store's records of runs: status marks, run tracking, stored nest results and the
# saves around a run. The run threads here are stand-ins that only wait to be stopped.
orbelant_add_gtest(jobStoreRecordsTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreMarksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreResultsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreRunSavesTest.cpp
  LABELS controller)
