# Backgrounds in the editor window.
# The background layer of the paint, the six background commands and the
# EPS import and export commands of the editor.
if(TARGET glimret_chared_dialogs AND TARGET Uldren AND TARGET Rakvin)
  orl_tests(glimret_view_backgrounds_tests GUI
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/view_backgrounds_test.cpp
    DEPS glimret_chareditor_driver Drusk Freetype::Freetype)
  if(TARGET glimret_view_backgrounds_tests)
    # The converters are loaded by name from beside the test program.
    add_dependencies(glimret_view_backgrounds_tests Uldren Rakvin)
  endif()
endif()
