# Guide lines, toggles, double click and point lists.
target_sources(glimret_chareditor_view PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/xy_edit_window.cpp)
orl_tests(glimret_chared_guides_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/guides_commands_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/xy_edit_window_test.cpp
  DEPS glimret_chareditor_driver Molvar Zeprin)
