# One scenario: a fresh demo database, the script through erp-host, the
# transcript compared with the expected file. The exit status must match
# the transcript: 3 when it ends with an error line, 0 otherwise.
# UPDATE_SCENARIOS=1 in the environment rewrites the expected file.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The demo data is dated from a fixed day, so the transcripts hold on any day.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ERP_DEMO_DATE=2026-12-14 ${ERP_DB} init ${WORK}/demo.db
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "erp-db init failed (${rc}): ${err}")
endif()
# NAME.args beside the script: more options for erp-host, one a line.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(extra)
if(EXISTS ${dir}/${name}.args)
  file(STRINGS ${dir}/${name}.args extra)
endif()
execute_process(COMMAND ${ERP_HOST} --db ${WORK}/demo.db ${extra} --script ${SCRIPT}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 150)

if("$ENV{UPDATE_SCENARIOS}")
  file(WRITE ${EXPECTED} "${out}")
  message(STATUS "rewrote ${EXPECTED} (exit status ${rc})")
  return()
endif()

if(NOT EXISTS ${EXPECTED})
  file(WRITE ${WORK}/actual.txt "${out}")
  message(FATAL_ERROR "no expected transcript ${EXPECTED}; this run wrote ${WORK}/actual.txt "
                      "(UPDATE_SCENARIOS=1 ctest -R ... writes it in place)")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  file(WRITE ${WORK}/actual.txt "${out}")
  execute_process(COMMAND diff -u ${EXPECTED} ${WORK}/actual.txt OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "transcript differs from ${EXPECTED}:\n${diff}\nstderr:\n${err}")
endif()

if(expected MATCHES "(^|\n)error: line [0-9]+: [^\n]*\n$")
  set(wanted 3)
else()
  set(wanted 0)
endif()
if(NOT rc STREQUAL wanted)
  message(FATAL_ERROR "erp-host exited with ${rc}, expected ${wanted}\nstderr:\n${err}")
endif()
