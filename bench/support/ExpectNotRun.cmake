# Runs a benchmark with one side of a comparison kept from running and passes only when the
# benchmark says which comparison was not run and ends with a failing status.
#   cmake -DCOMMAND=<program;args> -DEXPECT=<text of the not-run line> -P ExpectNotRun.cmake
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(status EQUAL 0)
    message(FATAL_ERROR "the benchmark ended with status 0 although a side of a comparison did not run")
endif()
string(FIND "${out}" "${EXPECT}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the benchmark's output lacks \"${EXPECT}\" (status ${status}):\n${err}")
endif()
