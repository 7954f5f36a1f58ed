# The QML tests: Qt Quick Test over every tests/qml/tst_*.qml file, each file a CTest test of
# its own ("qml.tst_<topic>") in a process of its own, offscreen. Test files are read from the
# source tree at run time, so adding one needs no edit here; the QML under test comes from the
# compiled resources (qrc:/theme, qrc:/ui, …), as in the program. The gallery program opens one
# QML file in a real window for looking at it.
find_package(Qt6 REQUIRED COMPONENTS QuickTest)

# The context properties that stand in for the program's start-up, shared by both programs;
# the resources live here too, so that they are linked into each program directly.
add_library(orbelant_qml_harness OBJECT
  ${PROJECT_SOURCE_DIR}/tests/qml/qmlHarness.cpp
  ${PROJECT_SOURCE_DIR}/tests/qml/qmlHarness.h
  ${ORBELANT_APP_RESOURCES}
  ${ORBELANT_VIEW_RESOURCES}
  ${ORBELANT_DATA_RESOURCES}
  ${ORBELANT_IMAGE_RESOURCES})
add_dependencies(orbelant_qml_harness orbelant_images)
target_compile_options(orbelant_qml_harness PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(orbelant_qml_harness PUBLIC orbelant_core)
target_compile_definitions(orbelant_qml_harness PRIVATE
  ORBELANT_QML_TEST_DIR="${PROJECT_SOURCE_DIR}/tests/qml")

add_executable(qmlTests ${PROJECT_SOURCE_DIR}/tests/qml/qmlTestMain.cpp)
target_compile_options(qmlTests PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(qmlTests PRIVATE orbelant_qml_harness Qt6::QuickTest)

add_executable(orbelantGallery ${PROJECT_SOURCE_DIR}/tests/qml/galleryMain.cpp)
target_compile_options(orbelantGallery PRIVATE ${ORBELANT_WARNINGS})
target_link_libraries(orbelantGallery PRIVATE orbelant_qml_harness Qt6::Widgets)

file(GLOB ORBELANT_QML_TEST_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/qml/tst_*.qml)
list(SORT ORBELANT_QML_TEST_FILES)
foreach(_file IN LISTS ORBELANT_QML_TEST_FILES)
  get_filename_component(_name ${_file} NAME_WE)
  add_test(NAME qml.${_name} COMMAND qmlTests -input ${_file})
  set_tests_properties(qml.${_name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    LABELS qml
    # A guard against a hung test: the longest file takes over a minute, and several times as
    # long on a loaded two-core machine.
    TIMEOUT 600)
endforeach()
