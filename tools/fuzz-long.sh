#!/usr/bin/env bash
# Runs every fuzz target of a build longer, by hand, each with its own options (the ones CTest
# gives it), JOBS at a time:
#   tools/fuzz-long.sh BUILD_DIR SECONDS [JOBS] [NAME-FILTER]
# Each target's corpus grows in BUILD_DIR/fuzz-long/NAME from one run to the next, beside its log
# (log.txt) and any crash files. Ends non-zero, naming them, when any target failed.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS [JOBS] [NAME-FILTER]" >&2
    exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=$2
jobs=${3:-1}
filter=${4:-}
shopt -s nullglob
runs=("$build"/fuzz-targets/*.run)
if [ ${#runs[@]} -eq 0 ]; then
    echo "$0: $build has no fuzz targets (configure it with -DBF_FUZZ=ON and build it)" >&2
    exit 2
fi

declare -A running=() # pid -> target name
failed=()
reap() {
    local pid=
    local status=0
    wait -n -p pid "${!running[@]}" || status=$?
    [ -n "$pid" ] || return 0
    local name=${running[$pid]}
    unset "running[$pid]"
    if [ "$status" -eq 0 ]; then
        echo "== $name done"
    else
        echo "== $name FAILED with $status (see $build/fuzz-long/$name/log.txt)"
        failed+=("$name")
    fi
}

for run in "${runs[@]}"; do
    name=$(basename "$run" .run)
    [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
    while [ ${#running[@]} -ge "$jobs" ]; do
        reap
    done
    work="$build/fuzz-long/$name"
    mkdir -p "$work"
    echo "== $name for ${seconds}s"
    "$root/tools/run-fuzzer.sh" "$run" "$work" "$seconds" --keep >"$work/log.txt" 2>&1 &
    running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do
    reap
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]}"
    exit 1
fi
