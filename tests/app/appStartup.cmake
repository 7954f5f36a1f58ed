# The window start-up in this process (small QML fixtures under data/startup, the real
# interface for the page tour) and the instance lock against the built program.
orbelant_add_gtest(windowStartupTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/windowStartupTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/regressionProgram.h
    ${ORBELANT_APP_RESOURCES}
    ${ORBELANT_VIEW_RESOURCES}
    ${ORBELANT_DATA_RESOURCES}
    ${ORBELANT_IMAGE_RESOURCES}
  LABELS app qml)
add_dependencies(windowStartupTest orbelant orbelant_images)
target_compile_definitions(windowStartupTest PRIVATE ORBELANT_PROGRAM="$<TARGET_FILE:orbelant>")
