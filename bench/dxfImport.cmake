orbelant_add_benchmark(dxfImportBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxfImportBench.cpp)
target_include_directories(dxfImportBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
