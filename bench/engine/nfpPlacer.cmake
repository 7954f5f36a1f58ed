orbelant_add_benchmark(nfpPlacerBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/nfpPlacerBench.cpp)
