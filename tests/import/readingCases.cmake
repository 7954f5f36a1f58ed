# Real drawings' traps, each a small drawing written and read again independently by
# tests/support/readingCases.py (python3-ezdxf, python3-shapely), through the library's import
# and the controller's.
orbelant_add_gtest(readingCasesTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/readingCasesTest.cpp
  LABELS import controller)
