# Printing a character.
target_sources(glimret_chareditor_view PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/view_printing.cpp)
# The printed page judged by poppler (pdftotext -bbox, pdftoppm).
orl_tests(glimret_chareditor_printing_tests GUI
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/view_printing_test.cpp
  DEPS glimret_chareditor_driver)
