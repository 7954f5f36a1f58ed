orbelant_add_benchmark(jobPreviewBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/jobPreviewBench.cpp)
