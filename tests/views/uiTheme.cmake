# The theme singletons with a QML engine of their own per test case: the dark mode restored
# from the real settings store at creation, and the context properties the theme falls back on.
orbelant_add_gtest(uiThemeTest
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/uiThemeTest.cpp
    ${ORBELANT_VIEW_RESOURCES}
  LABELS ui)
