# The DXF reader, the DXF receiver and its curve geometry.
orbelant_add_gtest(dxfReaderTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dxfReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dxfReaderRobustnessTest.cpp
  LABELS unit)
orbelant_add_gtest(dxfReaderThreadTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxfReaderThreadTest.cpp
  LABELS threads)
orbelant_add_gtest(dxfImportTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dxfImportGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dxfImportReceiverTest.cpp
  LABELS unit)
orbelant_add_gtest(dxfFileImportTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dxfCleanupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dxfTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dxfFileImportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dxfImportCasesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dxfBlockCopiesTest.cpp
  LABELS import)
orbelant_add_gtest(importLimitsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/importLimitsTest.cpp
  LABELS import)
