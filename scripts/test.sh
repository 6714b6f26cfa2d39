#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then every reader's fuzzing harness briefly. Exits non-zero on any
# failure, sanitizer report or fuzzing finding.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# The tests that prove numbers in files ignore the locale run under de_DE.UTF-8; without
# it they would be skipped, and the check would pass without having been made.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "error: the decimal-comma locale de_DE.UTF-8 is missing and could not be made (scripts/setup.sh)" >&2
    exit 1
fi

build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARVIS_SANITIZE=ON -DQUARVIS_BUILD_TESTS=ON
cmake --build "$build" --parallel "${QUARVIS_JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --test-dir "$build" --output-on-failure --parallel "${QUARVIS_JOBS:-$(nproc)}" --timeout 300

# Every reader's fuzzing harness over its seed corpus (the regression inputs among them)
# and then for a few seconds: a reader that breaks shows here at once.
bash scripts/fuzz.sh 5
