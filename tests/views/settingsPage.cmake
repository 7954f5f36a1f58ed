# The settings page over the real nesting controller, settings store and updater.
orbelant_add_gtest(settingsPageTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/settingsPageTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS controller qml)
