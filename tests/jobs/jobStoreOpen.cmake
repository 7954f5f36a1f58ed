# Opening saved jobs, job card previews and the job documents users save and open, and stored
# layouts that are no nest of their job. One test nests the demo job for real; the other runs
# are stand-ins.
orbelant_add_gtest(jobStoreOpenTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreOpenFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreOpenTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStorePreviewsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreDocumentsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreDamagedLayoutsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreUnreadableFilesTest.cpp
  LABELS controller threads
  TIMEOUT 240)
