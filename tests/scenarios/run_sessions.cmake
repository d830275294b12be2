# Two erp-host sessions on one fresh demo database at the same time:
# PAIR.a.script and PAIR.b.script (more options in PAIR.a.args and
# PAIR.b.args, one a line), both run from WORK, where the files of
# `signal` and `await` meet. Each transcript must equal PAIR.a.expected /
# PAIR.b.expected and each session must exit 0. UPDATE_SCENARIOS=1 in the
# environment rewrites the expected files.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env ERP_DEMO_DATE=2026-12-14 ${ERP_DB} init ${WORK}/demo.db
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "erp-db init failed (${rc}): ${err}")
endif()

foreach(side a b)
  set(extra_${side})
  if(EXISTS ${PAIR}.${side}.args)
    file(STRINGS ${PAIR}.${side}.args extra_${side})
  endif()
  string(REPLACE ";" " " extra_${side} "${extra_${side}}")
endforeach()

# Session a in the background, session b in front; then wait for a.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOST=${ERP_HOST} A=${PAIR}.a.script B=${PAIR}.b.script
    "A_EXTRA=${extra_a}" "B_EXTRA=${extra_b}"
    sh -c "\"$HOST\" --db demo.db $A_EXTRA --script \"$A\" > a.out 2> a.err & pid=$!; \"$HOST\" --db demo.db $B_EXTRA --script \"$B\" > b.out 2> b.err; echo $? > b.rc; wait $pid; echo $? > a.rc"
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc TIMEOUT 150)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the sessions did not run (${rc})")
endif()

set(failures)
foreach(side a b)
  file(READ ${WORK}/${side}.out out)
  file(READ ${WORK}/${side}.err err)
  file(STRINGS ${WORK}/${side}.rc status)
  if("$ENV{UPDATE_SCENARIOS}")
    file(WRITE ${PAIR}.${side}.expected "${out}")
    message(STATUS "rewrote ${PAIR}.${side}.expected (exit status ${status})")
    continue()
  endif()
  file(READ ${PAIR}.${side}.expected expected)
  if(NOT out STREQUAL expected)
    execute_process(COMMAND diff -u ${PAIR}.${side}.expected ${WORK}/${side}.out OUTPUT_VARIABLE diff)
    list(APPEND failures "session ${side}: transcript differs:\n${diff}\nstderr:\n${err}")
  elseif(NOT status STREQUAL "0")
    list(APPEND failures "session ${side}: exit status ${status}\nstderr:\n${err}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
