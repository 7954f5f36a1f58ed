# How soon Stop ends the import of a large drawing.
add_executable(importStopBench ${CMAKE_CURRENT_LIST_DIR}/importStopBench.cpp)
target_compile_options(importStopBench PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(importStopBench PRIVATE orbelant_core)
target_include_directories(importStopBench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
orbelant_use_core_pch(importStopBench)
