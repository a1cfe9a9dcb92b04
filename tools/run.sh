#!/usr/bin/env bash
# Installs what is missing, builds the game and its demo data tree, and starts the game in it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/deps.sh"
build="$root/build/release"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBF_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target brickfall_all
cd "$build/game"
exec "$build/app/brickfall" "$@"
