# Runs erp-host with ARGS (comma-separated) on a fresh demo database and a
# script; checks the exit status and that stderr contains STDERR.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${ERP_DB} init ${WORK}/demo.db RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "erp-db init failed")
endif()
string(REPLACE "," ";" args "${ARGS}")
if(NOT args MATCHES "--script")
  list(APPEND args --script ${SCRIPT})
endif()
execute_process(COMMAND ${ERP_HOST} --db ${WORK}/demo.db ${args}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT rc STREQUAL STATUS)
  message(FATAL_ERROR "erp-host ${args}: exit status ${rc}, expected ${STATUS}\n${out}\n${err}")
endif()
if(NOT STDERR STREQUAL "")
  string(FIND "${err}" "${STDERR}" at)
  if(at LESS 0)
    message(FATAL_ERROR "erp-host ${args}: stderr lacks '${STDERR}':\n${err}")
  endif()
endif()
