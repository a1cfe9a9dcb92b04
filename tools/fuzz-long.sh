#!/usr/bin/env bash
# Runs every fuzz target of the test build longer, by hand: tools/fuzz-long.sh [SECONDS] [NAME-FILTER]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/test"
seconds=${1:-600}
filter=${2:-}
corpus="$root/fuzz-corpus"
for seeds in "$build"/fuzz-seeds/*/; do
    name=$(basename "$seeds")
    [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
    target=$(find "$build/fuzz" -type f -name "$name" -perm -u+x | head -n1)
    [ -n "$target" ] || continue
    mkdir -p "$corpus/$name"
    echo "== $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus/$name" "$seeds" || exit 1
done
