# The nesting controller: object and settings, sheet stock, job parts, built-in parts.
orbelant_add_gtest(nestingControllerTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerSheetsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerPartsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerDemoTest.cpp
  LABELS controller)

# Nest runs, worker results, result view lists and sheet weights.
orbelant_add_gtest(nestingControllerRunsTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerRunsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerResultsTest.cpp
  LABELS controller threads)

# One whole run of the demo job through the real worker and engine.
orbelant_add_gtest(nestingControllerRealRunTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerRealRunTest.cpp
  LABELS controller threads
  TIMEOUT 120)

# The controller's own DXF, SVG, image and filler imports.
orbelant_add_gtest(nestingControllerImportsTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerImportsTest.cpp
  LABELS controller import threads)

# Optimise and fill runs from a finished nest, and hand edits of the result.
orbelant_add_gtest(nestingControllerFollowUpTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerOptimiseFillTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerEditsTest.cpp
  LABELS controller threads)

# Optimise and fill runs of the controller carried out by the real worker.
orbelant_add_gtest(nestingControllerFollowUpRealTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerFollowUpRealTest.cpp
  LABELS controller threads engine
  TIMEOUT 180)
