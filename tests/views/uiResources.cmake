# The interface's compiled-in resources: the icon set (file list, drawing conventions,
# colours, rendering), the rendered pictures and the controls' module (its qmldir and every
# component loading).
find_package(Qt6 REQUIRED COMPONENTS Svg)
orbelant_add_gtest(uiResourcesTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/uiIconsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/uiModuleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/uiImagesTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
    ${ORBELANT_IMAGE_RESOURCES}
  LABELS ui)
add_dependencies(uiResourcesTest orbelant_images)
target_link_libraries(uiResourcesTest PRIVATE Qt6::Svg Qt6::Qml Qt6::Quick)
