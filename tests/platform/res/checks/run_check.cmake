# Runs the resource compiler on a script that must fail and checks its message.
#   cmake -DTOOL=... -DSCRIPT=... -DOUT=... -DEXPECT=<regex> [-DARGS=...] -P run_check.cmake
execute_process(COMMAND ${TOOL} --script ${SCRIPT} --out ${OUT} --id check ${ARGS}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the script was accepted:\n${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "the message does not match '${EXPECT}':\n${err}")
endif()
message(STATUS "refused as expected: ${err}")
