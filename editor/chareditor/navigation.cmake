# Moving between characters, saving, the font header.
target_sources(glimret_chareditor_view PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view_navigation.cpp)
orl_tests(glimret_chareditor_navigation_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/navigation_test.cpp
  DEPS glimret_chareditor_driver)
