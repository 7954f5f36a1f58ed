# Commits into the data folder and exports sync their folder after the rename. The program stands
# in for the system's fsync, so it has an executable of its own.
orbelant_add_gtest(jobStoreDurabilityTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreDurabilityTest.cpp
  LABELS controller)
