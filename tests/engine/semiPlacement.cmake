# The semi-discrete raster placer: raster records, chain search, candidate search, placement.
orbelant_add_gtest(semiPlacementTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/semiRasterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/semiChainTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/semiSearchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/semiPlacementTest.cpp
  LABELS engine)
orbelant_add_gtest(semiThreadsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/semiThreadsTest.cpp
  LABELS threads)
orbelant_add_gtest(semiInterlockTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/semiInterlockTest.cpp ${CMAKE_CURRENT_LIST_DIR}/semiChainSwitchTest.cpp
  LABELS engine)
# The pre-pairing switch is read once per process; every case of this executable runs in a
# process of its own and sets the switch before the first placement.
orbelant_add_gtest(semiPrePairSwitchTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/semiPrePairSwitchTest.cpp
  LABELS engine)
