# The checks the script tests share; sourced. Each failure is told and counted; report ends the test.
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_same() { # what expected actual
    [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}
# inode, size, modification time and content of a file
stamp() { stat -c '%i %s %Y' -- "$1" && sha256sum <"$1"; }

report() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
    echo "all passed"
}
