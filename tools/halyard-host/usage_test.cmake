# Runs the host with command lines that must fail before any module is involved, or that only
# ask for help, and checks the exit status and the message of each.
#   cmake -DHOST=path/to/halyard-host -P usage_test.cmake

set(missing "${CMAKE_CURRENT_LIST_DIR}/no-such-module.so")
# what | arguments, separated by @, or "none" | exit status | regular expression on the output
set(cases
    "help|--help|0|Usage: halyard-host MODULE"
    "no module|none|2|no module given"
    "missing module|${missing}|1|cannot load .*no-such-module"
    "unknown option|${missing}@--fast|2|unknown option --fast"
    "set without value|${missing}@--set@Pad X|2|TARGET=VALUE"
    "value not a number|${missing}@--set@Pad X=loud|2|'loud' is not a number"
    "value above 1|${missing}@--set@Pad X=1.5|2|'1.5' is not a number from 0 to 1"
    "frames of zero|${missing}@--frames@0|2|--frames wants a whole number"
    "blocks not a number|${missing}@--blocks@many|2|--blocks wants a whole number"
    "two modules|${missing}@${missing}|2|more than one module"
    "parent depth other than 24 or 32|${missing}@--parent-depth@30|2|--parent-depth wants 24 or 32"
    "no cycles|${missing}@--cycles@0|2|--cycles wants a whole number from 1"
    "seconds not a number|${missing}@--seconds@soon|2|--seconds wants a whole number")

set(failed 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 what)
    list(GET fields 1 arguments)
    list(GET fields 2 expected_status)
    list(GET fields 3 expected_output)
    if(arguments STREQUAL "none")
        set(arguments "")
    endif()
    string(REPLACE "@" ";" arguments "${arguments}")
    execute_process(COMMAND ${HOST} ${arguments}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status STREQUAL expected_status OR NOT "${out}${err}" MATCHES "${expected_output}")
        message(SEND_ERROR "${what}: status ${status} (want ${expected_status}), "
                           "output: ${out}${err}(want /${expected_output}/)")
        set(failed 1)
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "halyard-host usage checks failed")
endif()
