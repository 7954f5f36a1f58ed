# The application frame: identity and fonts, the settings bridge, the regression mode's
# options, folder listing and summary, and the regression mode run as the real program.
orbelant_add_gtest(appFrameTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/applicationStartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/appSettingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regressionOptionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regressionSummaryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regressionModeTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/regressionProgram.h
    ${CMAKE_CURRENT_LIST_DIR}/regressionProgramTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regressionSamplesTest.cpp
    ${ORBELANT_APP_RESOURCES}
  LABELS app
  # Past the programs' own hang guard (fifteen minutes).
  TIMEOUT 1200)
# The program tests start the built program itself.
add_dependencies(appFrameTest orbelant)
target_compile_definitions(appFrameTest PRIVATE ORBELANT_PROGRAM="$<TARGET_FILE:orbelant>")
