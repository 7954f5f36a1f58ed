# The instance lock of a running program: written again when it is removed, refused when another
# instance took it over, and a lock that cannot be taken over at start saying why.
orbelant_add_gtest(instanceLockTest
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/jobStoreFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/instanceLockTest.cpp
  LABELS app controller)
add_dependencies(instanceLockTest orbelant)
target_compile_definitions(instanceLockTest PRIVATE ORBELANT_PROGRAM="$<TARGET_FILE:orbelant>")
