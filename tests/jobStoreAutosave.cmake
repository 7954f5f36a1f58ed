# Autosave of the current job: debounce, save state, failed writes, forking, and a process
# killed in the middle of its saves.
add_executable(autosaveKillLoop ${CMAKE_CURRENT_LIST_DIR}/autosaveKillLoop.cpp)
target_compile_options(autosaveKillLoop PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(autosaveKillLoop PRIVATE orbelant_core)

orbelant_add_gtest(jobStoreAutosaveTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreAutosaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jobStoreKillTest.cpp
  LABELS controller threads)
add_dependencies(jobStoreAutosaveTest autosaveKillLoop)
target_compile_definitions(jobStoreAutosaveTest PRIVATE
  ORBELANT_KILL_LOOP="$<TARGET_FILE:autosaveKillLoop>")
