#!/usr/bin/env bash
# Builds the Debian package zorv2velmar_<version>_amd64.deb: a Release build of the program alone,
# packed by CPack with its dependencies computed from the binary (dpkg-shlibdeps). Prints the
# package's path on its last line.
#
#   ZV_PACKAGE_BUILD_DIR   build folder (default <repo>/build-package); the package lands there
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZV_PACKAGE_BUILD_DIR:-$repo/build-package}

bash "$repo/scripts/install-deps.sh"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/zorv2velmar_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

package=$(ls "$build"/zorv2velmar_*_amd64.deb)
echo "$package"
