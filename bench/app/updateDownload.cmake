orbelant_add_benchmark(updateDownloadBench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/updateDownloadBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/tlsTestServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/tlsTestServer.h)
target_include_directories(updateDownloadBench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
