#!/usr/bin/env bash
# Runs one test program under the sanitizer build and runs it once more only when LeakSanitizer's
# own stop-the-world tracer crashed at exit. That crash is a known race between the tracer and
# threads that are still winding down (Mesa's rasteriser threads among them); it says nothing about
# the test, whose body has already passed. A leak report, a test failure or any other crash is
# passed through unchanged.
#   run-test.sh PROGRAM [ARG ...]
set -uo pipefail
log=$(mktemp "${TMPDIR:-/tmp}/bf-test.XXXXXX")
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
    "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ] || [ "$attempt" -eq 2 ]; then
        exit "$status"
    fi
    if ! grep -q "LeakSanitizer has encountered a fatal error" "$log" ||
        grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" ||
        grep -q "^\[  FAILED  \]" "$log"; then
        exit "$status"
    fi
    echo "run-test.sh: LeakSanitizer's tracer crashed at exit; running the test once more"
done
