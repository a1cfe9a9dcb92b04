#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo data tree, and starts the game in it.
#   tools/run.sh [--dry-run] [arguments for the game...]
# --dry-run configures the build and lists what building would do, but builds and starts nothing
# (the test suite checks the run command that way). BF_RUN_BUILD_DIR replaces the build folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/deps.sh"
build="${BF_RUN_BUILD_DIR:-$root/build/release}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBF_TESTS=OFF
if [ "${1:-}" = "--dry-run" ]; then
    exec cmake --build "$build" --target brickfall_all -- -n
fi
cmake --build "$build" -j "$(nproc)" --target brickfall_all
cd "$build/game"
exec "$build/app/brickfall" "$@"
