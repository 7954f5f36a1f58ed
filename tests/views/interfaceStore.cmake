# The interface store over the real nesting controller and settings store.
orbelant_add_gtest(interfaceStoreTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/interfaceStoreTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS controller qml)
