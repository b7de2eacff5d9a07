# The tools run from the mouse machine.
orl_tests(glimret_chareditor_tool_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_handlers_test.cpp
  DEPS glimret_chareditor_driver)
