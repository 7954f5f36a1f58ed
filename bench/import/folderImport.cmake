# Importing a whole folder of drawings into library rows, file after file on one thread.
orbelant_add_benchmark(folderImportBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/folderImportBench.cpp)
