#!/usr/bin/env bash
# Sets everything up and runs every test: installs what is missing, builds, starts the private
# Firebird server the tests need, runs CTest and stops the server again.
# Exits non-zero on any failure.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZV_BUILD_DIR:-$repo/build}

bash "$repo/scripts/install-deps.sh"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

export ZV_FB_ROOT="$build/runtime/fb"
export ZV_FB_PORT=${ZV_FB_PORT:-3051}
trap 'bash "$repo/scripts/fbserver.sh" stop >/dev/null 2>&1 || true' EXIT
bash "$repo/scripts/fbserver.sh" start

ctest --test-dir "$build" --output-on-failure --timeout 600
