# Writes a sample .syx file, decodes it, and checks the lines that matter; then checks the
# command lines and files that must fail.
#   cmake -DTOOL=halyard-sysex -DSAMPLE=halyard-sysex-sample -DWORK=dir -P decode_test.cmake

file(MAKE_DIRECTORY ${WORK})
set(sample "${WORK}/sample.syx")
execute_process(COMMAND ${SAMPLE} ${sample} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write ${sample}")
endif()
file(WRITE "${WORK}/text.syx" "no system exclusive here\n")
file(WRITE "${WORK}/empty.syx" "")

set(failed 0)
function(check what arguments expected_status)
    execute_process(COMMAND ${TOOL} ${arguments}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status STREQUAL expected_status)
        message(SEND_ERROR "${what}: status ${status} (want ${expected_status}): ${out}${err}")
        set(failed 1 PARENT_SCOPE)
    endif()
    foreach(pattern IN LISTS ARGN)
        if(NOT "${out}${err}" MATCHES "${pattern}")
            message(SEND_ERROR "${what}: no match for /${pattern}/ in:\n${out}${err}")
            set(failed 1 PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

check("sample" "decode;${sample}" 0
      "offset 0: DT1 at 02 00 00 00, 5 data bytes\n  71, SysCom: Master Tune = 0.0\n  72, SysCom: Master Key Shift = \\+0\n"
      "offset 31: DT1 at 02 00 00 02, 2 data bytes\n  71, SysCom: Master Tune = 100.0\n"
      "patch Temp \\(Part 3\\)\n  530, PchOsc Z\\[1\\]: Structure Type = 2\n"
      "patch User \\(001\\)\n"
      "bytes 20 00 00 17..20 00 00 18: part of a parameter only"
      "bytes 03 00 00 00..03 00 00 02: address outside the map"
      "offset 87: not for this instrument, skipped"
      "offset 96: bad checksum, ignored"
      "offset 109: 3 bytes outside any message")
check("no file" "decode;${WORK}/missing.syx" 1 "cannot read .*missing.syx")
check("a folder" "decode;${WORK}" 1 "cannot read ")
check("a text file" "decode;${WORK}/text.syx" 1 "text.syx is not a SysEx file")
check("an empty file" "decode;${WORK}/empty.syx" 1 "is not a SysEx file")
# A send checks the whole file before it opens a port, so these need no MIDI system.
check("send a text file" "send;${WORK}/text.syx;--port;nowhere" 1
      "text.syx is not a SysEx file: offset 0: bytes outside any F0 .. F7 message; nothing sent")
check("send a file with stray bytes" "send;${sample};--port;nowhere" 1
      "offset 109: bytes outside any F0 .. F7 message; nothing sent")
check("send an empty file" "send;${WORK}/empty.syx;--port;nowhere" 1 "it is empty; nothing sent")
check("send no file" "send;${WORK}/missing.syx;--port;nowhere" 1 "cannot read .*missing.syx")
check("send without a port" "send;${sample}" 2 "send needs --port NAME")
check("receive without a file" "receive;--port;nowhere" 2 "receive needs -o FILE.syx")
check("no command" "" 2 "Usage: halyard-sysex decode FILE.syx")
check("unknown command" "encode;${sample}" 2 "Usage:")
check("help" "--help" 0 "Usage: halyard-sysex decode FILE.syx" "halyard-sysex ports"
      "halyard-sysex send FILE.syx --port NAME" "halyard-sysex receive --port NAME")

if(failed)
    message(FATAL_ERROR "halyard-sysex decode checks failed")
endif()
