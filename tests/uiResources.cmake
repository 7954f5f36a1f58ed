# The interface's compiled-in resources: the icon set (file list, drawing conventions,
# colours, rendering) and the controls' module (its qmldir and every component loading).
find_package(Qt6 REQUIRED COMPONENTS Svg)
orbelant_add_gtest(uiResourcesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/uiIconsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/uiModuleTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS ui)
target_link_libraries(uiResourcesTest PRIVATE Qt6::Svg Qt6::Qml Qt6::Quick)
