# The main window's busy overlay in an engine of its own: the console line of a finished busy
# action, as the program's log shows it.
orbelant_add_gtest(shellBusyTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/shellBusyTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS ui qml)
