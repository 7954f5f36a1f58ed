# Autosave of the current job: debounce, save state, failed writes, forking, and a process
# killed in the middle of its saves.
add_executable(autosaveKillLoop ${CMAKE_CURRENT_LIST_DIR}/autosaveKillLoop.cpp)
target_compile_options(autosaveKillLoop PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(autosaveKillLoop PRIVATE orbelant_core)

orbelant_add_gtest(jobStoreAutosaveTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreAutosaveTest.cpp
  LABELS controller threads)

# The crash test kills another process; it is about files on disk, not threads in this one.
orbelant_add_gtest(jobStoreKillTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreKillTest.cpp
  LABELS controller)
add_dependencies(jobStoreKillTest autosaveKillLoop)
target_compile_definitions(jobStoreKillTest PRIVATE
  ORBELANT_KILL_LOOP="$<TARGET_FILE:autosaveKillLoop>")
