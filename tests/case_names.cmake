# Fails when a test program lists a parameterized case by its index or as the bytes of its value:
# each case must be named (a name generator) and print as text (a PrintTo), so that a person reading
# the list or a failure knows which case it is.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()
set(listing "\n${listing}\n")
# A case by its index: "  Test/3  # GetParam() = ..."; a typed suite by its index: "Suite/3.  # TypeParam = ...";
# a value gtest could not print: "N-byte object <...>".
string(REGEX MATCHALL "\n  [A-Za-z0-9_]+/[0-9]+[ \n][^\n]*" by_index "${listing}")
string(REGEX MATCHALL "\n[A-Za-z0-9_/]+/[0-9]+\\.[^\n]*" typed_by_index "${listing}")
string(REGEX MATCHALL "\n[^\n]*-byte object[^\n]*" as_bytes "${listing}")
set(unnamed ${by_index} ${typed_by_index} ${as_bytes})
if(unnamed)
  string(REPLACE ";" "" unnamed "${unnamed}")
  message(FATAL_ERROR "cases without a readable name in ${PROGRAM}:${unnamed}")
endif()
