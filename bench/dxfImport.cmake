orbelant_add_benchmark(dxfImportBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxfImportBench.cpp)
