# The GUI-thread cost of storing a nest run's layout: the second preliminary and the final result.
orbelant_add_benchmark(runStoresBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/runStoresBench.cpp)
