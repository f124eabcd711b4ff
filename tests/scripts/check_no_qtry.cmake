# Every test program is a GoogleTest one, where QtTest's QTRY_ macros return from the test on
# time-out without failing it: no test source may use them (tests/support/wait.h has waits that fail).
#   cmake -DTESTS_DIR=<tests folder> -P check_no_qtry.cmake
file(GLOB_RECURSE sources "${TESTS_DIR}/*.cpp" "${TESTS_DIR}/*.h")
set(found "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" hits REGEX "QTRY_[A-Z_]+[ \t]*\\(")
    foreach(hit IN LISTS hits)
        file(RELATIVE_PATH name "${TESTS_DIR}" "${source}")
        string(STRIP "${hit}" hit)
        string(APPEND found "  ${name}: ${hit}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "QTRY_ in a GoogleTest test (use QVL_WAIT_UNTIL / QVL_WAIT_EQ):\n${found}")
endif()
