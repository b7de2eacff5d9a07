# The outline-function commands and the clipboard in the editor.
target_sources(glimret_chareditor_view PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view_outline_commands.cpp)
# Through real editors: the commands against independent geometry (the
# fontTools pens and GEOS judge of the outline functions' tests), their undo
# steps and the clipboard, also between two processes on an X server.
orl_tests(glimret_chared_outline_commands_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/outline_commands_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/clipboard_process_test.cpp
  DEPS glimret_chareditor_driver)
if(TARGET glimret_chared_outline_commands_tests)
  target_compile_definitions(glimret_chared_outline_commands_tests PRIVATE
    ORACLE_SCRIPT="${CMAKE_SOURCE_DIR}/outside/jastro/tests/pen_oracle.py")
endif()
