# The R12 DXF export of the nest result, read back by ezdxf as an independent reader.
orbelant_add_gtest(dxfExportTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreRecordsFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfReadBack.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfExportTest.cpp
  LABELS controller)

# A real nest of the demo parts through the worker and engine, exported and imported again
# through the parts library.
orbelant_add_gtest(dxfExportEndToEndTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestingControllerFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfReadBack.h
    ${CMAKE_CURRENT_LIST_DIR}/dxfExportEndToEndTest.cpp
  LABELS controller threads import
  TIMEOUT 180)
