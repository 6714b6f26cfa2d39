#!/usr/bin/env bash
# Installs what the build, the tests and the program need on Debian 12 (run as root).
#   setup.sh          the build and the tests
#   setup.sh --run    also what the running program uses besides (scripts/run.sh)
set -euo pipefail

packages=(
    qt6-base-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
    cmake ninja-build g++ binutils locales
    python3-ezdxf
    # The status bar's lock panes read the X11 keyboard indicators.
    libx11-dev
    poppler-utils
    # The drags of the floating bars on a real X server (tests/x11): a virtual display,
    # a window manager, and the mouse driven from outside.
    xvfb openbox xdotool
    # The fuzzing harnesses (scripts/fuzz.sh): clang with libFuzzer, and the coverage tools.
    clang-14 libclang-rt-14-dev llvm-14
)
if [ "${1:-}" = "--run" ]; then
    # Help > User Manual: a PDF viewer that needs no desktop (the program starts it
    # where no desktop session opens files), and the desktops' own file launcher.
    packages+=(xpdf xdg-utils)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale for the tests that prove numbers in files ignore the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not build the de_DE.UTF-8 locale"
fi
