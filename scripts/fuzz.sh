#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) of the file readers, the writers, the cached map image, the
# lists read from the settings, the renderers and the view widgets, and runs every harness
# over its seed corpus and then for the given time, several at once. Prints per harness the
# executions, the code reached (edges of the instrumented libraries) and the findings;
# exits non-zero on any crash, hang, leak, memory blow-up, sanitizer report or broken
# invariant, or when a drawing of the DXF harness fails the CAD reader's audit.
#
#   scripts/fuzz.sh [SECONDS_PER_HARNESS [PARALLEL]]     (default 60 s, all cores)
#   FUZZERS="fuzz_markerlist fuzz_headerinfo" scripts/fuzz.sh 600 3
#   COVERAGE=1 scripts/fuzz.sh 600 3    also reports the lines of model/, platform/core/
#                                       and the filter engine that each corpus reaches
#
# Each harness keeps what it learns in build/fuzz/run/<harness>/corpus (the committed
# seeds in fuzz/corpus/<harness> are only read); a finding is written to
# build/fuzz/run/<harness>/findings/ and its log to build/fuzz/run/<harness>/log.
# Keep a minimised finding as fuzz/corpus/<harness>/regress-<what> once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
parallel=${2:-${QUARVIS_JOBS:-$(nproc)}}
root=$PWD
build=build/fuzz

bash scripts/setup.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARVIS_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" --target fuzzers --parallel "${QUARVIS_JOBS:-$(nproc)}"

harnesses=${FUZZERS:-$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')}

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

run_one() {
    local h=$1 run="$root/$build/run/$1"
    mkdir -p "$run/corpus" "$run/findings"
    rm -f "$run/findings/"*
    local dict=() extra=() asan=$ASAN_OPTIONS lsan=$LSAN_OPTIONS
    [ -f "$root/fuzz/dict/$h.dict" ] && dict=("-dict=$root/fuzz/dict/$h.dict")
    case "$h" in
        # The settings store's own parser (Qt's) tries to reserve whatever length a
        # serialized value claims, and copes when it cannot. Such a reservation is
        # refused here, as memory would refuse it, rather than reported. The recent-file
        # list and the placements are read through the same parser.
        fuzz_settings | fuzz_settingslists)
            extra=(-malloc_limit_mb=65536)
            asan="$asan:max_allocation_size_mb=1024"
            ;;
        fuzz_renderers | fuzz_views)
            lsan="suppressions=$root/fuzz/lsan-renderers.supp"
            ;;
    esac
    # A run that finds something ends early; its exit status is read from the log.
    ASAN_OPTIONS=$asan LSAN_OPTIONS=$lsan "$root/$build/fuzz/$h" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
        -malloc_limit_mb=1024 \
        -print_final_stats=1 "${dict[@]}" "${extra[@]}" -artifact_prefix="$run/findings/" \
        "$run/corpus" "$root/fuzz/corpus/$h" >"$run/log" 2>&1 || true
}

running=0
for h in $harnesses; do
    run_one "$h" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

failed=0
printf '\n%-20s %12s %8s %7s %9s %7s %7s  %s\n' harness executions exec/s edges features corpus "rss MB" findings
for h in $harnesses; do
    log="$build/run/$h/log"
    # A harness that stops on its seeds has no statistics: its columns stay empty.
    execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
    rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
    last=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' | tail -1 || true)
    cov=$(echo "$last" | awk '{print $2}')
    ft=$(echo "$last" | awk '{print $4}')
    corp=$(echo "$last" | awk '{print $6}')
    findings=$(find "$build/run/$h/findings" -type f | wc -l)
    if [ "$findings" -gt 0 ] || grep -qE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:|==QUARVIS-FUZZ==' "$log" ||
        ! grep -q 'Done [0-9]* runs\|DONE' "$log"; then
        failed=1
        state="FAILED: $(grep -m1 -oE 'ERROR: [A-Za-z]+: [a-z -]+|runtime error: .*|invariant broken.*' "$log" || echo 'see log')"
    else
        state=none
    fi
    printf '%-20s %12s %8s %7s %9s %7s %7s  %s\n' "$h" "${execs:--}" "${speed:--}" "${cov:--}" "${ft:--}" \
        "${corp:--}" "${rss:--}" "$state"
done

# Every drawing of the DXF export's corpus (those that hold an entity) also goes through
# the CAD reader's audit that the tests run on the exports' golden drawings.
if [[ " $(echo $harnesses) " == *" fuzz_dxfexport "* ]]; then
    run="$build/run/fuzz_dxfexport"
    rm -rf "$run/drawings"
    mkdir -p "$run/drawings"
    QUARVIS_FUZZ_DXF_OUT="$root/$run/drawings" "$build/fuzz/fuzz_dxfexport" -runs=0 "$run/corpus" \
        fuzz/corpus/fuzz_dxfexport >/dev/null 2>&1 || true
    python=/usr/bin/python3
    [ -x "$python" ] || python=python3
    drawings=$(find "$run/drawings" -name '*.dxf' | wc -l)
    if [ "$drawings" -gt 0 ] && ! find "$run/drawings" -name '*.dxf' -print0 |
            xargs -0 "$python" tests/app/dxfaudit.py >"$run/audit" 2>&1; then
        failed=1
        echo "fuzz_dxfexport: drawings fail the DXF audit: $(grep -m1 -E 'error|cannot|not an R12|no entities' "$run/audit")"
    fi
    echo "DXF audit of the fuzz_dxfexport corpus: $drawings drawings (log: $run/audit)"
fi

# Lines reached: every corpus run once through a build with source-based coverage.
if [ "${COVERAGE:-0}" = 1 ]; then
    cov=build/fuzzcov
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$cov" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUARVIS_BUILD_FUZZERS=ON -DQUARVIS_FUZZ_COVERAGE=ON >/dev/null
    cmake --build "$cov" --target fuzzers --parallel "${QUARVIS_JOBS:-$(nproc)}" | tail -1
    rm -rf "$cov/profiles"
    mkdir -p "$cov/profiles"
    sources=$(ls model/*.cpp platform/core/*.cpp; ls filters/*.cpp | grep -vE 'dlg|dialog|window|selector')
    objects=(-object "$cov/platform/core/libplatform_core.so" -object "$cov/model/libquarvis_model.so"
             -object "$cov/filters/libtracefx.so")
    lines() {  # lines PROFDATA BINARY: "reached/total pct"
        llvm-cov-14 report "$2" "${objects[@]}" -instr-profile="$1" $sources 2>/dev/null |
            awk '$1 == "TOTAL" { printf "%d/%d %s", $8 - $9, $8, $10 }'
    }
    echo
    printf '%-20s %22s\n' harness "lines reached"
    for h in $harnesses; do
        LLVM_PROFILE_FILE="$root/$cov/profiles/$h.profraw" "$cov/fuzz/$h" -runs=0 \
            "$build/run/$h/corpus" "fuzz/corpus/$h" >/dev/null 2>&1 || true
        llvm-profdata-14 merge -sparse "$cov/profiles/$h.profraw" -o "$cov/profiles/$h.profdata"
        printf '%-20s %22s\n' "$h" "$(lines "$cov/profiles/$h.profdata" "$cov/fuzz/$h")"
    done
    llvm-profdata-14 merge -sparse "$cov/profiles/"*.profraw -o "$cov/profiles/all.profdata"
    printf '%-20s %22s\n' "all harnesses" "$(lines "$cov/profiles/all.profdata" "$cov/fuzz/fuzz_project")"
fi

echo
if [ "$failed" -ne 0 ]; then
    echo "Findings: see $build/run/<harness>/log and findings/ (reproduce: $build/fuzz/<harness> <file>)."
    exit 1
fi
echo "No findings."
