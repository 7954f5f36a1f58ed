orbelant_add_benchmark(svgImportBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/svgImportBench.cpp)
target_include_directories(svgImportBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
