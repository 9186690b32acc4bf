#!/bin/sh
# Installs what is missing, builds everything and runs every test.
set -e
cd "$(dirname "$0")"
setup/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
cd build
# Tests that need a real display get one from Xvfb; the rest run offscreen.
if [ -z "$DISPLAY" ] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
fi
exec ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
