#!/bin/sh
# Installs what is missing, builds the programs (not the tests and benchmarks), lays out the
# default data root with the sample river system when it is absent and starts the main
# program on it. A root that exists keeps its data.
set -e
cd "$(dirname "$0")"
setup/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target programs
ROOT="${VALMORA_ROOT:-$HOME/Corlenta}"
[ -x build/bin/valmora-setup ] && build/bin/valmora-setup --sample "$ROOT"
exec build/bin/valmora "$@"
