# Fails when the library refers to a routine that ends the process.
execute_process(COMMAND nm -u -C ${LIB} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[ \t](s_stop|exit|_exit|_Exit|abort|quick_exit)\n" found "${undefined}")
if(found)
  message(FATAL_ERROR "references that end the process: ${found}")
endif()
