#!/bin/bash
# Builds the libFuzzer targets (tests/fuzz) with clang in build/fuzz and runs each one for a
# bounded time, seeded from its seed folders.
#
#   tools/fuzz.sh [seconds per fuzzer]      (default 20)
#
# Exits non-zero when a fuzzer finds a crash, a leak, a hang or an input that costs too much:
# one running longer than ZT_FUZZ_TIMEOUT seconds (default 5), one allocating more than
# ZT_FUZZ_MALLOC_MB at once (default 512) or one taking the process past ZT_FUZZ_RSS_MB of
# memory (default 1536). Every input the programs read must be answered well within these on
# an instrumented build; a fuzzer may set its own in tests/fuzz/CMakeLists.txt (OPTIONS). The
# input that did it stays in
# build/fuzz/fuzz-findings/<fuzzer>/ next to the fuzzer's log until the next run. Replay it
# with: build/fuzz/fuzz-bin/<fuzzer> <that file> Inputs that reached new code are
# kept in build/fuzz/fuzz-corpus/<fuzzer>/ and seed the next run.
set -euo pipefail

seconds=${1:-20}
timeout=${ZT_FUZZ_TIMEOUT:-5}
malloc_mb=${ZT_FUZZ_MALLOC_MB:-512}
rss_mb=${ZT_FUZZ_RSS_MB:-1536}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZT_FUZZ=ON -DZT_TESTS=ON -DZT_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target zt_fuzzers

export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
export ASAN_OPTIONS=detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}
export UBSAN_OPTIONS=print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}

status=0
while IFS=$'\t' read -r name binary seeds options; do
    [ -n "$name" ] || continue
    corpus=$build/fuzz-corpus/$name
    findings=$build/fuzz-findings/$name
    rm -rf "$findings" # what is there belongs to this run only
    mkdir -p "$corpus" "$findings"
    log=$findings/run.log
    # Seed folders are read only; new inputs go to the fuzzer's own corpus folder. The
    # fuzzer's own options come last and take precedence.
    # shellcheck disable=SC2086
    if "$binary" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_mb" \
        -malloc_limit_mb="$malloc_mb" -print_final_stats=1 -artifact_prefix="$findings/" $options \
        "$corpus" $seeds >"$log" 2>&1; then
        summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 | tr -s '[:space:]' ' ' || true)
        echo "$name: passed ${seconds}s: ${summary:-see $log}"
    else
        echo "$name: FAILED (crash, leak, hang or too much memory); log $log" >&2
        grep -E '^==[0-9]+==ERROR|SUMMARY|ALARM|out-of-memory|Test unit written to' "$log" >&2 || tail -n 20 "$log" >&2
        status=1
    fi
done <"$build/fuzzers.tsv"
exit $status
