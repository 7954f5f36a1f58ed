# Pictures of the interface that the build draws rather than keeps: the home page's machine
# illustration (art/machine.svg, written by tools/drawMachine.py) is rendered with Qt Svg into
# qrc:/images/photos/machine.png, 1393 × 1026 with an alpha channel.
#
# Sets ORBELANT_IMAGE_RESOURCES to the generated .qrc and defines the target
# orbelant_images; a target that compiles the .qrc in must depend on that target, so that the
# PNG exists before the resource compiler reads it.
find_package(Qt6 REQUIRED COMPONENTS Svg)

add_executable(renderSvg ${PROJECT_SOURCE_DIR}/tools/renderSvg.cpp)
target_compile_options(renderSvg PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(renderSvg PRIVATE Qt6::Gui Qt6::Svg)
orbelant_build_tool(renderSvg)

set(_machine_svg ${PROJECT_SOURCE_DIR}/art/machine.svg)
set(_machine_png ${CMAKE_BINARY_DIR}/images/photos/machine.png)
add_custom_command(
  OUTPUT ${_machine_png}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/images/photos
  COMMAND renderSvg ${_machine_svg} ${_machine_png} 1393 1026
  DEPENDS renderSvg ${_machine_svg}
  COMMENT "Rendering the machine illustration"
  VERBATIM)
add_custom_target(orbelant_images DEPENDS ${_machine_png})

set(ORBELANT_IMAGE_RESOURCES ${CMAKE_BINARY_DIR}/images.qrc)
file(CONFIGURE OUTPUT ${ORBELANT_IMAGE_RESOURCES} CONTENT
  "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images/photos\">\n  <file alias=\"machine.png\">${_machine_png}</file>\n</qresource>\n</RCC>\n")
