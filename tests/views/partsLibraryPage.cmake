# The parts library page over the real importer, nesting controller and interface store.
orbelant_add_gtest(partsLibraryPageTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/partsLibraryPageTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS ui qml import)
