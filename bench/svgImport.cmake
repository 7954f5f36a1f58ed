orbelant_add_benchmark(svgImportBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/svgImportBench.cpp)
