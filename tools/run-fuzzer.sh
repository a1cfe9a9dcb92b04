#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time over its seed corpus, with the target's own options.
#   run-fuzzer.sh RUN_FILE WORK_DIR SECONDS [--keep]
# RUN_FILE is the target's line file from the build (fuzz-targets/NAME.run): the program, its seed
# folder, then its libFuzzer options one a line. The work folder holds the grown corpus and any
# crash files; it starts empty unless --keep is given, which lets a long run go on from the last.
# The target's options come after the runner's own, so its tighter limits win.
set -euo pipefail
run=$1 work=$2 seconds=$3 keep=${4:-}
mapfile -t lines <"$run"
target=${lines[0]:-}
seeds=${lines[1]:-}
options=()
for line in "${lines[@]:2}"; do
    [ -n "$line" ] && options+=("$line")
done
if [ ! -x "$target" ] || [ ! -d "$seeds" ]; then
    echo "run-fuzzer.sh: $run names no built target or seed folder" >&2
    exit 2
fi
[ "$keep" = --keep ] || rm -rf "$work"
mkdir -p "$work/corpus"
cd "$work"
# No window or sound device is opened by a fuzz run; the readers' complaints about broken input are
# expected here and only slow the run down.
export BRICKFALL_HEADLESS=1 BRICKFALL_DEBUG_STDERR=0
exec "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${options[@]}" \
    "$work/corpus" "$seeds"
