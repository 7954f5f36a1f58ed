orbelant_add_benchmark(largestFirstBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/largestFirstBench.cpp)
