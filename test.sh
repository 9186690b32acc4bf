#!/bin/sh
# Installs what is missing, builds everything and runs every test. With --sanitize first, builds
# the tests and the programs they start under AddressSanitizer and UndefinedBehaviorSanitizer
# (the preset `sanitize`, in build-sanitize/) and runs every test there.
set -e
cd "$(dirname "$0")"
setup/install-deps.sh
if [ "$1" = --sanitize ]; then
    shift
    cmake --preset sanitize
    cmake --build --preset sanitize
    set -- --preset sanitize "$@"
else
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build
    set -- --test-dir build "$@"
fi
# The tests' scratch folders go to memory where the machine has it: their databases commit,
# and so wait for the disk, thousands of times, and no test depends on what the disk keeps.
if [ -z "$TMPDIR" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/valmora-tests.XXXXXX)
    export TMPDIR
    trap 'rm -rf "$TMPDIR"' EXIT
fi
set +e
# Tests that need a real display get one from Xvfb; the rest run offscreen.
if [ -z "$DISPLAY" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
else
    ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
fi
