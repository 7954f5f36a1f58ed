# The result panel over the real nesting controller with a stand-in worker (the QML views of
# the result themselves are tested by the Qt Quick tests under tests/qml).
orbelant_add_gtest(nestResultPanelTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestResultPanelTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS ui controller threads)
