#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time over its seed corpus.
#   run-fuzzer.sh TARGET SEED_DIR WORK_DIR SECONDS [LIBFUZZER-FLAG ...]
# The extra flags come after the runner's own, so a target's tighter limits win.
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=$4
shift 4
rm -rf "$work"
mkdir -p "$work/corpus"
cd "$work"
# The readers' complaints about broken input are expected here and only slow the run down.
export BRICKFALL_DEBUG_STDERR=0
exec "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$@" \
    "$work/corpus" "$seeds"
