# Checks with nm -D that PROGRAM defines every symbol of SYMBOLS (a comma
# list) in its dynamic symbol table, as code.
execute_process(COMMAND nm -D --defined-only ${PROGRAM} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm -D failed on ${PROGRAM}")
endif()
string(REPLACE "," ";" wanted "${SYMBOLS}")
foreach(symbol ${wanted})
  if(NOT table MATCHES "[0-9a-f]+ T ${symbol}\n")
    message(FATAL_ERROR "${symbol} is not exported by ${PROGRAM}:\n${table}")
  endif()
endforeach()
