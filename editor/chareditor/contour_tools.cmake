# The editor's contour clipboard (data, checks and paste) and, with the GUI
# layer, its clipboard commands and the parameter dialogs of the outline
# functions, the merge dialogs and the header and EPS option dialogs.
orl_library(glimret_chared_clipboard
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contour_clipboard.cpp
  DEPS glimret_chareditor Molvar Jastro fontfiles platform_core)
orl_tests(glimret_chared_clipboard_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/contour_clipboard_test.cpp
  DEPS glimret_chared_clipboard Molvar Jastro Zeprin Krastel contourcheck outline Haspin)
if(TARGET glimret_chared_clipboard_tests)
  add_dependencies(glimret_chared_clipboard_tests contourcheck_fonts)
  target_compile_definitions(glimret_chared_clipboard_tests PRIVATE
    CHECK_FONT_DIR="${CMAKE_BINARY_DIR}/outside/contourcheck/fonts")
endif()
orl_fuzz(glimret_contour_paste_fuzz
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/contour_paste_fuzz.cpp
  DEPS glimret_chared_clipboard
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/contour_paste_corpus SECONDS 20)
if(ORL_GUI AND TARGET platform_gui)
  orl_library(glimret_chared_dialogs
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contour_clipboard_commands.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/outline_dialogs.cpp
    DEPS glimret_chared_clipboard Lumrik Zeprin platform_gui)
  orl_tests(glimret_chared_dialogs_tests GUI
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/contour_clipboard_commands_test.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/tests/outline_dialogs_test.cpp
    DEPS glimret_chared_dialogs platform_gui_harness Molvar Zeprin)
  # The Batch menu's questions (batch_questions.cpp) open these dialogs.
  if(TARGET glimret_chareditor_view)
    target_link_libraries(glimret_chareditor_view PUBLIC glimret_chared_dialogs)
  endif()
endif()
