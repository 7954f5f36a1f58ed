# One edit with a large drawing in the parts library, in a Qt Quick window.
orbelant_add_benchmark(partsLibraryEditBench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/partsLibraryEditBench.cpp
    ${ORBELANT_VIEW_RESOURCES})
