# The job store: data folder, catalogue and its start-up repair, job parts files, job
# lifecycle and summaries.
orbelant_add_gtest(jobStoreTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreCatalogueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreStartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStorePartsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreLifecycleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreSummariesTest.cpp
  LABELS controller threads)
# Starts the job store and prints what it listed, for start-ups run as another user.
add_executable(storeStartProbe ${CMAKE_CURRENT_LIST_DIR}/storeStartProbe.cpp)
target_compile_options(storeStartProbe PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(storeStartProbe PRIVATE orbelant_core)
add_dependencies(jobStoreTest storeStartProbe)
target_compile_definitions(jobStoreTest PRIVATE
  ORBELANT_STORE_START_PROBE="$<TARGET_FILE:storeStartProbe>")

# The portable data folder lies beside the program, so this executable gets a folder of its
# own where no other test runs.
orbelant_add_gtest(jobStorePortableTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStorePortableTest.cpp
  LABELS controller)
set_target_properties(jobStorePortableTest PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/portable)
