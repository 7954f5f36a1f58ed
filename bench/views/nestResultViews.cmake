# The result canvas and panel under a large result, in a Qt Quick window.
orbelant_add_benchmark(nestResultViewsBench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nestResultViewsBench.cpp
    ${ORBELANT_VIEW_RESOURCES})
