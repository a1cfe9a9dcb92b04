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
# gcc only compiles the project's own code (the libraries, their tests, the benchmarks and the
# tools): the objects are neither linked nor run, which stays with clang. It compiles at -O2, where
# its flow analysis finds what -O1 does not (array bounds, a mismatched free). About 800 compiles,
# some 25 minutes on 2 cores with a cold compiler cache and seconds with a warm one. A warning
# fails the run, as under clang.
gcc_build="$root/build/gcc"
cmake -S "$root" -B "$gcc_build" -G Ninja \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g0" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g0" \
    -DBF_TESTS=ON -DBF_WERROR=ON
mapfile -t objects < <(ninja -C "$gcc_build" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' |
    grep -E '^(app|services|model|render|physics|vehicles|world|gui|game|platform|tests|bench|tools)/')
cmake --build "$gcc_build" -j "$jobs" -- "${objects[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# This build runs every test: a test that skips here fails its program (tests/support/main), so CTest
# counts it among the failed, not the passed or the skipped.
export BF_MUST_RUN='*'
cd "$build"
exec ctest --output-on-failure -j "$jobs" "$@"
