orbelant_add_benchmark(reportExportBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/reportExportBench.cpp)
