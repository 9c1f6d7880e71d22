# Fails when a test of the build folder BUILD has none of the labels unit, e2e, fuzz and web:
# ./test --quick and the other partial runs pick tests by label, and would leave it out.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N -LE "^(unit|e2e|fuzz|web)$"
                OUTPUT_VARIABLE _listing RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    message(FATAL_ERROR "ctest -N failed in ${BUILD}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" _tests "${_listing}")
set(_unlabelled)
foreach(_test ${_tests})
    string(REGEX REPLACE "Test +#[0-9]+: " "" _name "${_test}")
    # A program that was not built stands in as one placeholder test; it is no test of its own.
    if(NOT _name MATCHES "_NOT_BUILT$")
        list(APPEND _unlabelled ${_name})
    endif()
endforeach()
if(_unlabelled)
    list(JOIN _unlabelled "\n  " _names)
    message(FATAL_ERROR "tests without a label (unit, e2e, fuzz or web):\n  ${_names}")
endif()
