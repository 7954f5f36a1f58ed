# Hand edits of a shown result with many detailed parts.
orbelant_add_benchmark(resultEditBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/resultEditBench.cpp)
