#!/bin/sh
# Builds every fuzz target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, libFuzzer) in its own build folder and runs each
# one for SECONDS seconds on a scratch copy of its seed corpus.
#   fuzz/run_all.sh [SECONDS]          default 30
#   ZUNCH_FUZZ_BUILD_DIR=...           build folder (default build/fuzz)
#   ZUNCH_FUZZ_JOBS=...                build parallelism (default 4)
# Exits non-zero when a target finds a fault; the reproducer is left in the
# current folder (crash-*, timeout-*, oom-*) and the log names it.
set -eu

seconds=${1:-30}
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${ZUNCH_FUZZ_BUILD_DIR:-$root/build/fuzz}
jobs=${ZUNCH_FUZZ_JOBS:-4}

targets=""
for src in "$here"/*_fuzz.cpp; do
    targets="$targets $(basename "$src" .cpp)"
done

cmake -S "$root" -B "$build" -DZUNCH_BUILD_FUZZ=ON -DZUNCH_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=""
for t in $targets; do
    mkdir -p "$scratch/$t"
    cp "$here/corpus/$t/"* "$scratch/$t/" 2>/dev/null || true
    echo "== $t: ${seconds}s"
    # The pattern targets get the token dictionary of the pattern syntax.
    dict=""
    case "$t" in regexp_*) dict="-dict=$here/regexp.dict" ;; esac
    # shellcheck disable=SC2086
    if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 $dict \
            -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 "$scratch/$t" >"$scratch/$t.log" 2>&1; then
        tail -n 60 "$scratch/$t.log"
        failed="$failed $t"
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$scratch/$t.log" || true
    fi
done

if [ -n "$failed" ]; then
    echo "fuzz targets with findings:$failed"
    exit 1
fi
echo "all fuzz targets ran ${seconds}s without findings"
