# Run after a Qt Test program is linked: asks it for its test functions (-functions) and
# writes one ctest entry per function into OUTPUT, so that a failure names its function.
#   cmake -D PROGRAM=... -D PREFIX=... -D OUTPUT=... -D ENVIRONMENT=... -D TIMEOUT=...
#         -P discover_qt_tests.cmake
# ENVIRONMENT is a list of NAME=VALUE, set for the listing and for every entry.
foreach(entry IN LISTS ENVIRONMENT)
  string(FIND "${entry}" "=" at)
  string(SUBSTRING "${entry}" 0 ${at} variable)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${entry}" ${at} -1 value)
  set(ENV{${variable}} "${value}")
endforeach()

execute_process(COMMAND "${PROGRAM}" -functions
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${status}):\n${listing}${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(function ${CMAKE_MATCH_1})
    string(APPEND script
           "add_test([=[${PREFIX}.${function}]=] [=[${PROGRAM}]=] [=[${function}]=])\n"
           "set_tests_properties([=[${PREFIX}.${function}]=] PROPERTIES"
           " ENVIRONMENT [=[${ENVIRONMENT}]=] TIMEOUT ${TIMEOUT})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions listed no test function:\n${listing}")
endif()
file(WRITE "${OUTPUT}" "${script}")
