# The refinement search on finished multi-sheet layouts, with the worker's options.
orbelant_add_benchmark(refineSearchBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/refineSearchBench.cpp)
