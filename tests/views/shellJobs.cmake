# The main window's job operations over the real controller and parts library: drafts, demos
# and the fork question as they reach the job catalogue on disk.
orbelant_add_gtest(shellJobsTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shellJobsTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
    ${ORBELANT_DATA_RESOURCES}
    ${ORBELANT_IMAGE_RESOURCES}
  LABELS ui qml controller)
add_dependencies(shellJobsTest orbelant_images)
