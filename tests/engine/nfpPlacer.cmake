# The no-fit-polygon placer: variants, trial placement, NFP and grid searches, and the driver.
orbelant_add_gtest(nfpPlacerTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nfpVariantsTrialTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nfpSearchTest.cpp
  LABELS engine)
orbelant_add_gtest(nfpPlacementTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nfpPlacementTest.cpp
  LABELS engine)
orbelant_add_gtest(nfpPlacerThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/nfpPlacerThreadsTest.cpp
  LABELS threads)
