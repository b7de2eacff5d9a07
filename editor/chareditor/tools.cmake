# The tools run from the mouse machine.
orl_tests(glimret_chareditor_tool_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_handlers_test.cpp
  DEPS glimret_chareditor_driver)
if(TARGET glimret_chareditor_tool_tests)
  target_compile_definitions(glimret_chareditor_tool_tests PRIVATE TOOL_SHOT_DIR="${CMAKE_BINARY_DIR}/test-output")
endif()
# Random input on real editors (stands in for a fuzz target: the mouse is
# the input).
orl_tests(glimret_chareditor_monkey_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/editor_monkey_test.cpp
  DEPS glimret_chareditor_driver)
