orbelant_add_benchmark(lateSheetBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/lateSheetBench.cpp)
