# PDF exports: the report kit and the one-sheet summary, checked with the poppler tools.
orbelant_add_gtest(nestReportKitTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestReportKitTest.cpp
  LABELS reports)

orbelant_add_gtest(sheetSummaryExportTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/bracketExportFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/sheetSummaryExportTest.cpp
  LABELS controller reports)

orbelant_add_gtest(nestReportDataTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestReportDataTest.cpp
  LABELS reports)

# The part rows are sorted by the locale's collation, so the locale is pinned.
orbelant_add_gtest(nestReportExportTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/bracketExportFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestReportExportTest.cpp
  ENVIRONMENT LC_ALL=C.UTF-8
  LABELS controller reports)
