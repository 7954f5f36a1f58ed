# The generator of the detailed drawings (Bezier ornament panels, letters as paths) that
# nestRunBench and regressionBench.sh nest.
add_executable(detailedDrawings ${CMAKE_CURRENT_LIST_DIR}/detailedDrawings.cpp)
target_compile_options(detailedDrawings PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(detailedDrawings PRIVATE Qt6::Gui)
orbelant_build_tool(detailedDrawings)
