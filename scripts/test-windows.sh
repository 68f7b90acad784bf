#!/usr/bin/env bash
# The Windows build, proven on Linux: cross-compiles the program and every suite that needs no
# database with Debian's MinGW-w64 against the toolchain in ../shared/toolchains (static Qt,
# libcurl with Schannel, pugixml, GoogleTest), and runs the suites under Wine. The web client's
# suites reach the fake web service, which stays a native process, on 127.0.0.1 through its
# control channel. Last, the real program starts under Wine (offscreen) with a stand-in
# fbclient.dll that cannot reach any server, and must take the missing-database road and close.
#
#   ZV_WIN_TOOLCHAINS   folder of win-x86_64-toolchain.tar.xz and mingw-w64-x86_64.cmake
#                       (default <repo>/../shared/toolchains)
#   ZV_WIN_BUILD_DIR    build folder (default <repo>/build-win)
#   ZV_BUILD_DIR        the native build holding the fake web service (default <repo>/build)
#   ZV_FB_PORT          base port (default 3051); the fake's control channel uses ZV_FB_PORT+7
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchains=${ZV_WIN_TOOLCHAINS:-$repo/../shared/toolchains}
build=${ZV_WIN_BUILD_DIR:-$repo/build-win}
native=${ZV_BUILD_DIR:-$repo/build}
cross=$build/cross
control_port=$(( ${ZV_FB_PORT:-3051} + 7 ))
started=$(date +%s)

fail() { echo "test-windows: $*" >&2; exit 1; }
[ -f "$toolchains/win-x86_64-toolchain.tar.xz" ] || fail "no win-x86_64-toolchain.tar.xz in $toolchains (set ZV_WIN_TOOLCHAINS)"
toolchains=$(cd "$toolchains" && pwd)

# Under Wine: the suites, then the program. Wine needs an X display for its own windows (the
# programs themselves draw offscreen): this part runs under Xvfb.
run_under_wine() {
  # Wine: a prefix of our own; the MinGW runtime DLLs and the stand-in fbclient.dll on its path.
  windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }
  export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPATH="$(windows_path "$cross/standin");$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix);$(windows_path /usr/x86_64-w64-mingw32/lib)"
  fake_pid=
  cleanup() {
    [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
  }
  trap cleanup EXIT
  # One Wine server and its services for the whole run, started here with their output nowhere:
  # started from a test, they would hold its output open and CTest would wait for them.
  # wineserver refuses a prefix folder that does not exist yet; wineboot fills it.
  mkdir -p "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1 || fail "wineserver did not start for $WINEPREFIX"
  wineboot </dev/null >/dev/null 2>&1

  "$native/tests/fakevws/fake_vws" --control "$control_port" >"$build/fake_vws.log" 2>&1 &
  fake_pid=$!
  for _ in $(seq 1 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$control_port") 2>/dev/null && break
    kill -0 "$fake_pid" 2>/dev/null || fail "the fake web service did not start (see $build/fake_vws.log)"
    sleep 0.1
  done
  export ZV_FAKE_VWS_CONTROL=127.0.0.1:$control_port

  # Left out under Wine, each for a reason of the platform, not of the program:
  #   StoredCredentials.SettingsFileIsReadableByItsOwnerOnly  POSIX file modes; Windows keeps the
  #                                        settings in the registry (RegistrySettings covers it)
  #   Win1251.EveryByteRoundTripsAndMatchesTheCodePage  compares with Qt's ICU codec, which this Qt lacks
  #   GridViewTest.RowGrowsToAThreeLine...  line heights of Wine's substitute fonts
  #   GridViewTest.TaggedRowIsLightGreen...  hangs in Wine's offscreen drawing of the selection
  #   ManyContracts.DraggingATitleEdge...  widths of Wine's substitute fonts
  #   Transport.RedirectElsewhere...        under Wine the fake is reached as localhost (Schannel
  #                                        matches names only), the cases take 127.0.0.1 as its own
  skip='^(StoredCredentials\.SettingsFileIsReadableByItsOwnerOnly|Win1251\.EveryByteRoundTripsAndMatchesTheCodePage'
  skip+='|GridViewTest\.RowGrowsToAThreeLineSubjectAndKeepsItsHeightWhenContentsMoveUp'
  skip+='|GridViewTest\.TaggedRowIsLightGreenEvenWhenSelectedAndUntaggedSelectedRowIsSilver'
  skip+='|ManyContracts\.DraggingATitleEdgeWidensTheColumnAndACutTextShowsInItsTooltip'
  skip+='|Transport\.RedirectElsewhereIsNotFollowedAndItsBodyIsTheAnswer)$'
  ctest --test-dir "$cross" --output-on-failure --timeout 120 -j "$(nproc)" -E "$skip"

  # The real program: no server is reachable through the stand-in client library.
  log=$build/smoke.log
  rm -f "$log"
  status=0
  QT_QPA_PLATFORM=offscreen ZV_SMOKE_LOG="$log" timeout 180 wine "$cross/app/zorv2velmar.exe" \
    >"$build/smoke.out" 2>&1 || status=$?
  echo "The program under Wine:"
  sed 's/^/  /' "$log" 2>/dev/null || true
  [ "$status" -eq 0 ] || fail "the program ended with status $status (see $build/smoke.out)"
  expected=$(printf '%s\n' \
    "input: БД ЗОРВ не найдена: IP Адрес сервера ЗОРВ" \
    "box: Перенос документов ВЕЛМАР-ЗОРВ: Ошибка подключения к БД ЗОРВ" \
    "box: Перенос документов ВЕЛМАР-ЗОРВ: Нет подключения к базе данных ЗОРВ" \
    "window: Перенос документов ВЕЛМАР-ЗОРВ" \
    "closed")
  [ "$(tr -d '\r' <"$log" | grep -v '^version:')" = "$expected" ] || fail "the program did not take the missing-database road"
}

if [ "${1:-}" = "--under-xvfb" ]; then
  run_under_wine
  exit 0
fi

# Debian's cross compiler and Wine, beside what the native build needs.
bash "$repo/scripts/install-deps.sh"
missing=()
for p in g++-mingw-w64-x86-64-posix wine wine64; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The toolchain, unpacked once per tarball.
mkdir -p "$build"
sysroot=$build/win-x86_64
if [ ! -f "$sysroot/.unpacked" ] || [ "$toolchains/win-x86_64-toolchain.tar.xz" -nt "$sysroot/.unpacked" ]; then
  rm -rf "$sysroot"
  tar -xJf "$toolchains/win-x86_64-toolchain.tar.xz" -C "$build"
  touch "$sysroot/.unpacked"
fi

# The native fake web service.
[ -f "$native/CMakeCache.txt" ] || cmake -S "$repo" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" -j "$(nproc)" --target fake_vws

# The cross build; the tests run through Wine, found at test time (no Wine while building).
cmake -S "$repo" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchains/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$sysroot/qt;$sysroot/deps" \
  -DFBCLIENT_LIBRARY="$sysroot/deps/lib/libfbclient.a" \
  -DZV_BUILD_BENCH=OFF -DZV_TEST_RUNTIME_DIR="$build/runtime" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$cross" -j "$(nproc)"
built=$(date +%s)

xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" --under-xvfb
echo "test-windows: passed in $(( $(date +%s) - started )) s (build $(( built - started )) s)"

