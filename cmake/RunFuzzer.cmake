# Runs one libFuzzer target for a bounded time on a working corpus seeded
# from the committed seeds; fails when the fuzzer finds a crash.
file(MAKE_DIRECTORY ${CORPUS})
set(dirs ${CORPUS})
if(SEED AND EXISTS ${SEED})
  list(APPEND dirs ${SEED})
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 ${dirs}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${rc}")
endif()
