#!/usr/bin/env bash
# Installs what is missing, builds the program (Release, no tests) and starts it.
# Arguments go to the program. Needs a display (DISPLAY or WAYLAND_DISPLAY).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --run

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVIS_BUILD_TESTS=OFF -DQUARVIS_SANITIZE=OFF
cmake --build "$build" --parallel "${QUARVIS_JOBS:-$(nproc)}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: set DISPLAY (X11) or WAYLAND_DISPLAY, or run under xvfb-run." >&2
    exit 1
fi
# Qt wants a private runtime folder; root sessions often come without one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi
exec "$build/app/Quarvis" "$@"
