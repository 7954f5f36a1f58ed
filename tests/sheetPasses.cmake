# Sheet post-optimisation: the sheet measures and the sheet reduction, with the shelf stand-in
# engine and with the real one.
orbelant_add_gtest(sheetPassesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sheetMeasuresTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shelfStandInTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sheetReductionTest.cpp
  LABELS pipeline)

orbelant_add_gtest(sheetPassesEngineTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sheetReductionEngineTest.cpp
  LABELS pipeline engine
  TIMEOUT 120)

# The late-sheet search's building blocks: trials with stand-in engines, the pure judging,
# write-back and visit pieces, the anchored repartition, and the real engine.
orbelant_add_gtest(lateSheetTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetTrialsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetMovesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetRepartitionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lateSheetSearchTest.cpp
  LABELS pipeline)

orbelant_add_gtest(lateSheetEngineTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lateSheetEngineTest.cpp
  LABELS pipeline engine
  TIMEOUT 120)
