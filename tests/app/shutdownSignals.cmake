# SIGTERM, SIGHUP and SIGINT end the program as closing its window does, in the window and in the
# regression mode: the pending edit is saved and the instance lock removed.
add_executable(signalEndProbe ${CMAKE_CURRENT_LIST_DIR}/signalEndProbe.cpp)
target_compile_options(signalEndProbe PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(signalEndProbe PRIVATE orbelant_core Qt6::Widgets)
target_compile_definitions(signalEndProbe PRIVATE
  ORBELANT_EDITING_MAIN="${PROJECT_SOURCE_DIR}/tests/data/startup/EditingMain.qml")

orbelant_add_gtest(shutdownSignalsTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shutdownSignalsTest.cpp
  LABELS app)
add_dependencies(shutdownSignalsTest signalEndProbe orbelant)
target_compile_definitions(shutdownSignalsTest PRIVATE
  ORBELANT_SIGNAL_END_PROBE="$<TARGET_FILE:signalEndProbe>"
  ORBELANT_PROGRAM="$<TARGET_FILE:orbelant>")
