orbelant_add_benchmark(nestRunBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/nestRunBench.cpp)
