# The icon set compiled into the program: file list, drawing conventions, colours, rendering.
find_package(Qt6 REQUIRED COMPONENTS Svg)
orbelant_add_gtest(uiIconsTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/uiIconsTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS ui)
target_link_libraries(uiIconsTest PRIVATE Qt6::Svg)
