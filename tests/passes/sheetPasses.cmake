# Sheet post-optimisation: the sheet measures and the sheet reduction, with the shelf stand-in
# engine and with the real one.
orbelant_add_gtest(sheetPassesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sheetMeasuresTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shelfStandInTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sheetReductionTest.cpp
  LABELS pipeline)

# The sheet reduction with its trials on several threads (also under ThreadSanitizer).
orbelant_add_gtest(sheetReductionThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sheetReductionThreadsTest.cpp
  LABELS pipeline threads)

# The sheet reduction with the worker's own engines, whose target trials run on plain threads
# (also under ThreadSanitizer).
orbelant_add_gtest(sheetPassesEngineTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sheetReductionEngineTest.cpp
  LABELS pipeline engine threads
  TIMEOUT 120)

# The late-sheet search's building blocks: trials with stand-in engines, the pure judging,
# write-back and visit pieces, the anchored repartition, the anchor refill and pooled stage, the
# driver, and the real engine.
orbelant_add_gtest(lateSheetTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetTrialsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetMovesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetRepartitionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetSearchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetPooledTest.cpp
  LABELS pipeline)

orbelant_add_gtest(lateSheetEngineTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lateSheetEngineTest.cpp
  LABELS pipeline engine
  TIMEOUT 120)

# The largest-first re-pack, the tidy-up trial and the repeat candidates with scripted engines.
orbelant_add_gtest(sheetRepackTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/largestFirstTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tidyTrialTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/repeatCandidateTest.cpp
  LABELS pipeline)

# The largest-first re-pack with the real engine on its pool threads (also under
# ThreadSanitizer), and in a whole run.
orbelant_add_gtest(sheetRepackEngineTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/largestFirstEngineTest.cpp
  LABELS pipeline engine threads
  TIMEOUT 180)

# A whole run with the largest-first re-pack switched off.
orbelant_add_gtest(sheetRepackSwitchTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/largestFirstSwitchTest.cpp
  ENVIRONMENT QUILLON_LARGEST_FIRST=0
  LABELS pipeline engine
  TIMEOUT 120)

# The sheet tidy-up stage with scripted trials on its pool (also under ThreadSanitizer).
orbelant_add_gtest(sheetTidyUpTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sheetTidyUpTest.cpp
  LABELS pipeline threads)
