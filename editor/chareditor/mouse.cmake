# The mouse tool machine, Arrow and Shift Smooth, keys, tool commands.
target_sources(glimret_chareditor_view PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view_tool_commands.cpp)
orl_tests(glimret_chareditor_mouse_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/mouse_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/tool_commands_test.cpp
  DEPS glimret_chareditor_driver)
