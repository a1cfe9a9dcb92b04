#!/usr/bin/env bash
# Installs what is missing, builds the test build (clang, AddressSanitizer and UBSan, fuzz targets,
# benchmarks built but not run), compiles the project's code with gcc as well, and runs the whole
# test suite headless. A warning in the project's own code is an error under both compilers.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/deps.sh"
build="$root/build/test"
# Relative paths in the compiler cache, so a fresh clone in another folder reuses earlier objects.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
jobs=$(nproc)
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DBF_TESTS=ON -DBF_SANITIZE=ON -DBF_FUZZ=ON -DBF_WERROR=ON
cmake --build "$build" -j "$jobs"
# gcc only compiles the project's own code (the libraries, their tests and the tools): the objects
# are neither linked nor run, which stays with clang. About 740 compiles, some 20 minutes on 2
# cores with a cold compiler cache and seconds with a warm one. A warning fails the run, as under
# clang.
gcc_build="$root/build/gcc"
cmake -S "$root" -B "$gcc_build" -G Ninja \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g0" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g0" \
    -DBF_TESTS=ON -DBF_WERROR=ON
mapfile -t objects < <(ninja -C "$gcc_build" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' |
    grep -E '^(app|services|model|render|physics|vehicles|world|gui|game|platform|tests|tools)/')
cmake --build "$gcc_build" -j "$jobs" -- "${objects[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
cd "$build"
if ctest --output-on-failure -j "$jobs" "$@"; then
    exit 0
fi
# The walk-throughs play the real game by its controls, and a machine's physics does not come out
# the same to the centimetre in every run: a play that went astray is played again, up to twice.
# The career's chain of games plays each job again by itself, so its failure stands, as does any
# other failure or a walk-through failing three times.
for attempt in 1 2; do
    failed=$(sed -n 's/^[0-9]*://p' Testing/Temporary/LastTestsFailed.log)
    if [ -z "$failed" ] || grep -qv '^test_walk_through_' <<<"$failed" ||
        grep -qx 'test_walk_through_career' <<<"$failed"; then
        exit 1
    fi
    echo "test.sh: playing the walk-throughs that went astray again: $(tr '\n' ' ' <<<"$failed")"
    if ctest --output-on-failure -j "$jobs" --rerun-failed "$@"; then
        exit 0
    fi
done
exit 1
