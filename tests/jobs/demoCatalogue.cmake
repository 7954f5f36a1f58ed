# The demo catalogue compiled into the program: its text, jobs, outlines and library rows, and
# the DemoJobs singleton with a QML engine of its own per case.
orbelant_add_gtest(demoCatalogueTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/demoCatalogueTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/demoJobsTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
    ${ORBELANT_DATA_RESOURCES}
  LABELS ui)

# One whole nest of the first demo job through the real worker and engine (slow).
orbelant_add_gtest(demoCatalogueRunTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/demoCatalogueRunTest.cpp
    ${ORBELANT_DATA_RESOURCES}
  LABELS slow controller threads
  TIMEOUT 900)
