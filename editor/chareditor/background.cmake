# Background characters, their dialogs and the EPS commands of the editor.
target_sources(glimret_chareditor PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/background_holders.cpp)
target_link_libraries(glimret_chareditor PUBLIC Molvar Zeprin Krastel Drusk Plindo PRIVATE outlinegeom)
orl_tests(glimret_background_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/background_holders_test.cpp
  DEPS glimret_chareditor Molvar Zeprin Krastel Drusk outlinegeom contourcheck outline Haspin)
if(TARGET glimret_background_tests)
  add_dependencies(glimret_background_tests contourcheck_fonts)
  target_compile_definitions(glimret_background_tests PRIVATE
    CHECK_FONT_DIR="${CMAKE_BINARY_DIR}/outside/contourcheck/fonts")
endif()
if(TARGET platform_gui)
  target_sources(glimret_chareditor PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/eps_commands.cpp)
  target_link_libraries(glimret_chareditor PUBLIC platform_gui Jastro)
  orl_tests(glimret_eps_command_tests GUI
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/eps_commands_test.cpp
    DEPS glimret_chareditor Molvar Zeprin contourcheck outline Haspin)
  if(TARGET glimret_eps_command_tests)
    # The converters are loaded by name from beside the test program.
    add_dependencies(glimret_eps_command_tests contourcheck_fonts Uldren Rakvin)
    target_compile_definitions(glimret_eps_command_tests PRIVATE
      CHECK_FONT_DIR="${CMAKE_BINARY_DIR}/outside/contourcheck/fonts")
  endif()
endif()
if(TARGET platform_gui AND TARGET Lumrik AND TARGET Vornic AND TARGET Pelmo)
  target_sources(glimret_chareditor PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/background_dialogs.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/background_sheet.cpp)
  target_link_libraries(glimret_chareditor PUBLIC Lumrik Vornic Pelmo)
  orl_tests(glimret_background_dialog_tests GUI
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/background_dialogs_test.cpp
    DEPS glimret_chareditor platform_gui_harness Drusk contourcheck outline Haspin)
  if(TARGET glimret_background_dialog_tests)
    add_dependencies(glimret_background_dialog_tests contourcheck_fonts)
    target_compile_definitions(glimret_background_dialog_tests PRIVATE
      CHECK_FONT_DIR="${CMAKE_BINARY_DIR}/outside/contourcheck/fonts")
  endif()
endif()
