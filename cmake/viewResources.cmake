# The QML interface, compiled in as plain resources with views/ as the root, so that a file
# views/ui/Toast.qml is qrc:/ui/Toast.qml. Every file under views/ is taken by pattern: adding a
# QML, SVG or qmldir file there needs no edit here (the pattern is checked again at build time).
#
# Sets ORBELANT_VIEW_RESOURCES to the generated .qrc, for the program and for tests that load QML.
set(_views_dir ${PROJECT_SOURCE_DIR}/views)
file(GLOB_RECURSE _view_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${_views_dir}/*)
list(SORT _view_files)

set(_qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
foreach(_file IN LISTS _view_files)
  file(RELATIVE_PATH _alias ${_views_dir} ${_file})
  string(APPEND _qrc "  <file alias=\"${_alias}\">${_file}</file>\n")
endforeach()
string(APPEND _qrc "</qresource>\n</RCC>\n")

set(ORBELANT_VIEW_RESOURCES ${CMAKE_BINARY_DIR}/views.qrc)
# Written only when the list changes; edits of listed files are tracked by the resource compiler.
file(CONFIGURE OUTPUT ${ORBELANT_VIEW_RESOURCES} CONTENT "${_qrc}")
