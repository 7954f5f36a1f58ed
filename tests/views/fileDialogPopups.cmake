# Qt's own file dialog in a widgets application of its own: what it leaves on screen.
orbelant_add_gtest(fileDialogPopupsTest
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fileDialogPopupsTest.cpp
  LABELS unit)
target_link_libraries(fileDialogPopupsTest PRIVATE orbelant_widgets)
