# Autosave of the current job: debounce, save state, failed writes, forking, and a process
# killed in the middle of its saves or of a nest run.
add_executable(autosaveKillLoop ${CMAKE_CURRENT_LIST_DIR}/autosaveKillLoop.cpp)
target_compile_options(autosaveKillLoop PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(autosaveKillLoop PRIVATE orbelant_core)

orbelant_add_gtest(jobStoreAutosaveTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreAutosaveTest.cpp
  LABELS controller threads)

# Runs a job through stand-in nest runs up to a given point and waits there to be killed.
add_executable(runKillPoint ${CMAKE_CURRENT_LIST_DIR}/runKillPoint.cpp)
target_compile_options(runKillPoint PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(runKillPoint PRIVATE orbelant_core)

# The crash tests kill another process; it is about files on disk, not threads in this one.
orbelant_add_gtest(jobStoreKillTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreKillTest.cpp
  LABELS controller)
add_dependencies(jobStoreKillTest autosaveKillLoop runKillPoint)
target_compile_definitions(jobStoreKillTest PRIVATE
  ORBELANT_KILL_LOOP="$<TARGET_FILE:autosaveKillLoop>"
  ORBELANT_RUN_KILL_POINT="$<TARGET_FILE:runKillPoint>")
