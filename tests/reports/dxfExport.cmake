# The R12 DXF export of the nest result, read back by ezdxf as an independent reader.
orbelant_add_gtest(dxfExportTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfReadBack.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfExportTest.cpp
  LABELS controller)

# A real nest of the demo parts through the worker and engine, exported and imported again
# through the parts library.
orbelant_add_gtest(dxfExportEndToEndTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfReadBack.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfExportEndToEndTest.cpp
  LABELS controller threads import
  TIMEOUT 180)
