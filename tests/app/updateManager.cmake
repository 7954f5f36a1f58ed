# The updater against a scripted HTTPS update service on the loopback address: the version
# check, the download into the private folder and the hand-over to the installer.
orbelant_add_gtest(updateManagerTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/updateCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/updateDownloadTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/updateInstallTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/updateManagerFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/tlsTestServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/tlsTestServer.h
  ENVIRONMENT TZ=UTC
  LABELS updater)
