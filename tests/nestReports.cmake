# PDF exports: the report kit and the one-sheet summary, checked with the poppler tools.
orbelant_add_gtest(nestReportKitTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestReportKitTest.cpp
  LABELS reports)

orbelant_add_gtest(sheetSummaryExportTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/sheetSummaryExportTest.cpp
  LABELS controller reports)

orbelant_add_gtest(nestReportDataTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestReportDataTest.cpp
  LABELS reports)
