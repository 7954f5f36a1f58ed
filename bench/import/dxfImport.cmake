orbelant_add_benchmark(dxfImportBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxfImportBench.cpp)
target_include_directories(dxfImportBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(dxfImportBench PRIVATE ORBELANT_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
