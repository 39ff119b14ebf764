#!/bin/sh
# Builds the client, the herd-book server and the tests on a fresh Debian
# machine and runs the whole test suite; then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer; then a short run of every
# fuzz target. A failing test, a sanitizer report or a fuzzer finding fails
# the script; a summary of the stages closes its output.
#
# For a quicker local run: SKIP_SANITIZE=1 and/or SKIP_FUZZ=1 leave those
# stages out; FUZZ_SECONDS (default 60) is the time given to each target.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)

./scripts/install-deps.sh

BUILD=${BUILD_DIR:-build}
SANITIZE_BUILD=${SANITIZE_BUILD_DIR:-build-sanitize}
FUZZ_BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
FUZZ_TARGETS="fuzz_framing fuzz_subject_answer fuzz_pedigree_analysis fuzz_owned_answer fuzz_herdbook_request"

START=$(date +%s)
SUMMARY=$(mktemp)
FAILED=0
trap 'rm -f "$SUMMARY"' EXIT

elapsed() {
    s=$(($(date +%s) - $1))
    printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# record <what> <result>
record() {
    printf '  %-34s %s\n' "$1" "$2" >>"$SUMMARY"
}

banner() {
    printf '\n==== %s ====\n' "$1"
}

finish() {
    banner "Summary"
    cat "$SUMMARY"
    printf '  %-34s %s\n' "total" "$(elapsed "$START")"
    passed=$(grep -c ' passed' "$SUMMARY" || true)
    failed=$(grep -c ' FAILED' "$SUMMARY" || true)
    printf 'stages: %d passed, %d failed\n' "$passed" "$failed"
    [ "$FAILED" -eq 0 ]
    exit
}

# --- 1. the build and the test suite ---------------------------------------
banner "Build and test suite"
t=$(date +%s)
if cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$BUILD" --parallel "$(nproc)" &&
    ctest --test-dir "$BUILD" --output-on-failure --parallel 2; then
    record "build + test suite" "passed ($(elapsed "$t"))"
else
    record "build + test suite" "FAILED ($(elapsed "$t"))"
    FAILED=1
    finish
fi

# Every sanitizer report ends the process with an error, so the test or the
# fuzz run fails. Leaks are reported too; the suppressions cover only
# allocations made inside platform libraries (see the file). Two frames per
# allocation keep it that way: with whole stacks, a pattern naming a Qt
# library would also hide our own leaks in code that Qt calls. To see the
# whole stack of a report, rerun the test with malloc_context_size=30.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:malloc_context_size=2:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/tools/sanitizers/lsan.supp:print_suppressions=0"

# --- 2. the test suite with AddressSanitizer and UBSan -----------------------
if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
    banner "Test suite with AddressSanitizer and UndefinedBehaviorSanitizer"
    t=$(date +%s)
    if cmake -S . -B "$SANITIZE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBRENVALE_SANITIZE=ON -DBRENVALE_BUILD_BENCH=OFF &&
        cmake --build "$SANITIZE_BUILD" --parallel "$(nproc)" &&
        ctest --test-dir "$SANITIZE_BUILD" --output-on-failure --parallel 2; then
        record "sanitizer build + test suite" "passed ($(elapsed "$t"))"
    else
        record "sanitizer build + test suite" "FAILED ($(elapsed "$t"))"
        FAILED=1
    fi
fi

# --- 3. a short run of every fuzz target -------------------------------------
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
    banner "Fuzz targets, ${FUZZ_SECONDS} s each"
    t=$(date +%s)
    if cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRENVALE_FUZZ=ON \
        -DBRENVALE_BUILD_TESTS=OFF -DBRENVALE_BUILD_BENCH=OFF &&
        # shellcheck disable=SC2086
        cmake --build "$FUZZ_BUILD" --parallel "$(nproc)" --target $FUZZ_TARGETS; then
        record "fuzz build" "passed ($(elapsed "$t"))"
        ARTIFACTS="$ROOT/$FUZZ_BUILD/findings"
        mkdir -p "$ARTIFACTS"
        for target in $FUZZ_TARGETS; do
            work=$(mktemp -d)
            log="$ROOT/$FUZZ_BUILD/$target.log"
            printf -- '-- %s\n' "$target"
            # A target whose input is bytes, not text, has no dictionary.
            dict=
            [ -f "fuzz/$target.dict" ] && dict="-dict=fuzz/$target.dict"
            # The first folder collects what this run finds; the seed corpus
            # in the repository is only read.
            if "$FUZZ_BUILD/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
                -rss_limit_mb=2048 -print_final_stats=1 $dict \
                -artifact_prefix="$ARTIFACTS/$target-" "$work" "fuzz/corpus/$target" \
                >"$log" 2>&1; then
                runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
                record "$target" "passed (${runs:-?} runs in ${FUZZ_SECONDS} s)"
            else
                tail -n 60 "$log"
                record "$target" "FAILED (log: $log, input: $ARTIFACTS)"
                FAILED=1
            fi
            rm -rf "$work"
        done
    else
        record "fuzz build" "FAILED ($(elapsed "$t"))"
        FAILED=1
    fi
fi

finish
