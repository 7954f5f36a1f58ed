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
  LABELS engine threads)
