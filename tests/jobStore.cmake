# The job store: data folder, catalogue and its start-up repair, job parts files, job
# lifecycle and summaries.
orbelant_add_gtest(jobStoreTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreCatalogueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreStartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStorePartsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreLifecycleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreSummariesTest.cpp
  LABELS controller threads)

# The portable data folder lies beside the program, so this executable gets a folder of its
# own where no other test runs.
orbelant_add_gtest(jobStorePortableTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStorePortableTest.cpp
  LABELS controller)
set_target_properties(jobStorePortableTest PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/portable)
