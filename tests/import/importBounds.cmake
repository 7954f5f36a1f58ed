# Hostile drawings of a few bytes to a few megabytes against the import's bounds on work, memory
# and the wording of its refusals.
orbelant_add_gtest(importBoundsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/importBoundsTest.cpp
  LABELS import)
