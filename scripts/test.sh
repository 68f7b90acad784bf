#!/usr/bin/env bash
# Sets everything up and runs every test: installs what is missing, builds, and runs CTest.
# The database tests start the private Firebird server they need (scripts/fbserver.sh, through
# a CTest fixture) and stop it at the end. Exits non-zero on any failure.
#
#   ZV_BUILD_DIR   build folder (default <repo>/build)
#   ZV_FB_PORT     port of the tests' private Firebird server (default 3051)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZV_BUILD_DIR:-$repo/build}

bash "$repo/scripts/install-deps.sh"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZV_TEST_FB_PORT="${ZV_FB_PORT:-3051}"
cmake --build "$build" -j "$(nproc)"

ctest --test-dir "$build" --output-on-failure --timeout 600
