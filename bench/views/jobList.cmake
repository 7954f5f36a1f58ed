# The job list over a large saved-job catalogue, in a Qt Quick window.
orbelant_add_benchmark(jobListBench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobListBench.cpp
    ${ORBELANT_VIEW_RESOURCES}
    ${ORBELANT_DATA_RESOURCES})
