#!/usr/bin/env bash
# The Windows build, proven on Linux: cross-compiles the program and every suite with Debian's
# MinGW-w64 against the toolchain in ../shared/toolchains (static Qt with Network, libcurl with
# Schannel, pugixml, GoogleTest, the Firebird 3 client fbclient.dll), and under Wine:
#   1. runs every suite, the database ones against a private Firebird server that runs natively
#      (the suites ask for its script through files, see tests/support/fb_test_server.cpp); the
#      web client's suites reach the fake web service, also native, through its control channel;
#   2. runs the program itself on the whole road with the real client: start-up finds a fresh
#      database and settles the customer INN, logon to the fake web service, "Обновить", three
#      contracts tagged, transfer, normal close; the rows are then read with isql-fb;
#   3. builds the MSI installer (scripts/package-windows.sh) and proves it: silent install of an
#      older version, upgrade in place, files, shortcut and uninstall entry, the installed
#      program's run as in 2 with only what the package brought, silent uninstall leaving nothing.
#
#   ZV_WIN_TOOLCHAINS   folder of win-x86_64-toolchain.tar.xz and mingw-w64-x86_64.cmake
#                       (default <repo>/../shared/toolchains)
#   ZV_WIN_BUILD_DIR    build folder (default <repo>/build-win)
#   ZV_BUILD_DIR        the native build holding the fake web service (default <repo>/build)
#   ZV_FB_PORT          base port (default 3051): the suites' server listens there (and they use
#                       +2, +3, +111); the fake's control channel +150, the program's server +151,
#                       its fake web service +152
#   ZV_SMOKE_PLATFORM   Qt platform of the program's runs (default windows, drawn on Xvfb)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchains=${ZV_WIN_TOOLCHAINS:-$repo/../shared/toolchains}
build=${ZV_WIN_BUILD_DIR:-$repo/build-win}
native=${ZV_BUILD_DIR:-$repo/build}
cross=$build/cross
base_port=${ZV_FB_PORT:-3051}
control_port=$((base_port + 150))
smoke_fb_port=$((base_port + 151))
smoke_service_port=$((base_port + 152))
started=$(date +%s)

fail() { echo "test-windows: $*" >&2; exit 1; }
[ -f "$toolchains/win-x86_64-toolchain.tar.xz" ] || fail "no win-x86_64-toolchain.tar.xz in $toolchains (set ZV_WIN_TOOLCHAINS)"
toolchains=$(cd "$toolchains" && pwd)

windows_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }

# ---------------------------------------------------------------------------------------------
# Under Xvfb (Wine's own windows and the program's windows platform need a display).

start_wine() {
  export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # One Wine server and its services for the whole run, started here with their output nowhere:
  # started from a test, they would hold its output open and CTest would wait for them.
  # wineserver refuses a prefix folder that does not exist yet; wineboot fills it.
  mkdir -p "$WINEPREFIX" "$build/tmp"
  wineserver -k 2>/dev/null || true
  wineserver -p </dev/null >/dev/null 2>&1 || fail "wineserver did not start for $WINEPREFIX"
  wineboot </dev/null >/dev/null 2>&1
  # Temporary files on Z:, where the native server can open them by their Linux names (under C:
  # those hold "dosdevices/c:", which Firebird would read as a host name).
  for var in TEMP TMP; do
    wine reg add 'HKCU\Environment' /v "$var" /t REG_EXPAND_SZ /d "$(windows_path "$build/tmp")" /f >/dev/null 2>&1
  done
}

# The DLLs of a build run: the MinGW runtime and the real Firebird client of the toolchain.
build_winepath() {
  printf '%s;%s;%s' "$(windows_path "$build/win-x86_64/deps/bin")" \
    "$(windows_path /usr/lib/gcc/x86_64-w64-mingw32/12-posix)" "$(windows_path /usr/x86_64-w64-mingw32/lib)"
}

run_suites() {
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
  #   JournalTest.TheJournalAWorkbook..., ManyContracts.TheLogIsSavedAsCsv...  save a workbook under
  #                                        a Cyrillic name: the workbook library opens files in the
  #                                        ANSI code page, 1251 on a Russian Windows, not this Wine's
  #   HangingServer.*                       stop the server process with SIGSTOP, which a Windows
  #                                        program cannot send; not yet run through the native runner
  skip='^(StoredCredentials\.SettingsFileIsReadableByItsOwnerOnly|Win1251\.EveryByteRoundTripsAndMatchesTheCodePage'
  skip+='|GridViewTest\.RowGrowsToAThreeLineSubjectAndKeepsItsHeightWhenContentsMoveUp'
  skip+='|GridViewTest\.TaggedRowIsLightGreenEvenWhenSelectedAndUntaggedSelectedRowIsSilver'
  skip+='|ManyContracts\.DraggingATitleEdgeWidensTheColumnAndACutTextShowsInItsTooltip'
  skip+='|Transport\.RedirectElsewhereIsNotFollowedAndItsBodyIsTheAnswer'
  skip+='|JournalTest\.TheJournalAWorkbookAndACopyKeepErpTextsAsTextAndSumsAsNumbers'
  skip+='|ManyContracts\.TheLogIsSavedAsCsvWhereTheUserChoosesAndTheJournalNoteShows'
  skip+='|HangingServer\..*)$'
  # A test program under Wine now and then stays after its last test passed (Wine's process exit,
  # seen on a loaded machine): a test that times out runs once more.
  local status=0
  WINEPATH=$(build_winepath) ctest --test-dir "$cross" --output-on-failure --timeout 180 -j "$(nproc)" \
    --repeat after-timeout:2 \
    -E "$skip" 2>&1 | tee "$build/ctest.log" || status=$?
  kill "$fake_pid" 2>/dev/null || true
  fake_pid=
  summary=$(grep -E '^[0-9]+% tests passed' "$build/ctest.log" || true)
  database=$(grep -E '^database +=' "$build/ctest.log" | grep -oE '[0-9]+ tests' || true)
  echo "Suites under Wine: $summary (database suites: ${database:-none})"
  [ "$status" -eq 0 ] && [ -n "$summary" ] || fail "suites failed under Wine"
}

# A private server, a fresh database of this year with one agreement of the demo customer (so
# start-up settles the customer INN), the fake web service with the demo contracts, and the
# program's settings in the registry pointing at them.
fbsmoke() { ZV_FB_ROOT=$build/smoke/fb ZV_FB_PORT=$smoke_fb_port bash "$repo/scripts/fbserver.sh" "$@"; }
isql_smoke() {
  FIREBIRD=$build/smoke/fb isql-fb -q -user SYSDBA -password quillbark -ch UTF8 \
    "127.0.0.1/$smoke_fb_port:$build/smoke/db/karvex$(date +%Y).fdb" "$@"
}

start_smoke_services() {
  rm -rf "$build/smoke"
  mkdir -p "$build/smoke"
  fbsmoke start
  sh "$repo/scripts/make-test-ca.sh" "$build/smoke/ca" >/dev/null 2>&1
  "$native/tests/fakevws/fake_vws" --cert "$build/smoke/ca/server.pem" --key "$build/smoke/ca/server.key" \
    --port "$smoke_service_port" --data "$repo/demo/contracts.xml" --inn 7701234567 \
    --user DEMO --password demo >"$build/smoke/service.log" 2>&1 &
  service_pid=$!
  local key='HKCU\SOFTWARE\zorv2velmar'
  # Schannel matches the certificate by name: the service is named localhost, not 127.0.0.1.
  wine reg add "$key" /v ServiceHost /d "localhost:$smoke_service_port" /f >/dev/null 2>&1
  wine reg add "$key" /v CaFile /d "$(windows_path "$build/smoke/ca/ca.pem")" /f >/dev/null 2>&1
}

fresh_smoke_database() {
  local year db
  year=$(date +%Y)
  db=$build/smoke/db/karvex$year.fdb
  fbsmoke createdb "$db" "$year"
  isql_smoke >/dev/null <<SQL
insert into AGREEMENTS (ID, SUMMA, DOCNUMBER, AGREEMENTDATE, CLIENT_INN, CLIENT_NAME, BUDGETREF)
values (1, 1000, 'Д-1', $((year - 1))1215, 7701234567, 'ГБУ «Городская поликлиника № 1»', 1);
commit;
SQL
  fbsmoke alias "C:\\Ambrel\\ZORV\\Database\\karvex$year.gdb" "$db"
}

# smoke_run <what> <program as Wine names it> <WINEPATH>: the whole road, then the rows.
smoke_run() {
  local what=$1 program=$2 winepath=$3 log=$build/smoke/$1.log status=0
  fresh_smoke_database
  WINEPATH=$winepath QT_QPA_PLATFORM=${ZV_SMOKE_PLATFORM:-windows} \
    FIREBIRD="$(windows_path "$build/smoke/fb")" ZV_SMOKE_LOG="$(windows_path "$log")" \
    ZV_SMOKE_STEPS="logon DEMO demo;refresh;tag 3;transfer" \
    timeout 300 wine "$program" >"$build/smoke/$what.out" 2>&1 || status=$?
  echo "The program under Wine ($what):"
  sed 's/^/  /' "$log" 2>/dev/null || true
  [ "$status" -eq 0 ] || fail "$what: the program ended with status $status (see $build/smoke/$what.out)"
  local lines
  lines=$(tr -d '\r' <"$log")
  grep -qx "version: $version" <<<"$lines" || fail "$what: the program does not report version $version"
  if grep -q '^input:' <<<"$lines" || [ "$(sed -n 2p <<<"$lines")" != "step: logon" ]; then
    fail "$what: start-up did not settle the database and the customer INN"
  fi
  grep -qx 'logon: ВЕЛМАР: Пользователь DEMO' <<<"$lines" || fail "$what: the logon did not open a session"
  grep -q '^contracts: ' <<<"$lines" || fail "$what: no refresh"
  local written
  written=$(sed -n 's/^transferred: \([0-9]*\)[^0-9].*/\1/p' <<<"$lines")
  [ -n "$written" ] && [ "$written" -ge 1 ] || fail "$what: no contract was transferred"
  [ "$(tail -n 1 <<<"$lines")" = closed ] || fail "$what: the main window did not close"
  # The rows as the server holds them: one agreement per contract written (besides the seeded
  # one), each with its payment schedule.
  local counts
  counts=$(isql_smoke <<<"set heading off; select count(*), (select count(distinct AGREEMENTREF) from PAYMENTSCHEDULE) from AGREEMENTS where ID <> 1;" \
    | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  echo "  rows in the database: agreements and agreements with payment lines: $counts"
  [ "$counts" = "$written $written" ] || fail "$what: the database holds $counts, the program wrote $written"
}

# ---------------------------------------------------------------------------------------------
# The MSI installer, proven.

msi_round_trip() {
  local older msi_older msi size product_dir t0 t1 code
  local major minor patch
  IFS=. read -r major minor patch <<<"$version"
  if [ "$patch" -gt 0 ]; then older=$major.$minor.$((patch - 1))
  elif [ "$minor" -gt 0 ]; then older=$major.$((minor - 1)).0
  else older=$((major - 1)).99.0; fi
  msi=$(bash "$repo/scripts/package-windows.sh" | tail -n 1)
  msi_older=$(ZV_MSI_VERSION=$older bash "$repo/scripts/package-windows.sh" | tail -n 1)
  size=$(stat -c %s "$msi")
  product_dir="$WINEPREFIX/drive_c/Program Files/zorv2velmar"
  # The shortcut of a per-machine package goes to the menu of all users; Wine's msi puts it into
  # the installing user's menu instead. Either counts; after the uninstall, neither may be left.
  shortcut() {
    local f
    for f in "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
             "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs; do
      [ -f "$f/Перенос документов ВЕЛМАР-ЗОРВ.lnk" ] && echo "$f/Перенос документов ВЕЛМАР-ЗОРВ.lnk"
    done
    return 0
  }
  uninstall_key() { printf 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s' "$1"; }
  product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
  # A value as the registry holds it (reg query prints through the console's code page).
  reg_value() {
    local file=$build/tmp/value.reg
    rm -f "$file"
    wine reg export "$1" "$(windows_path "$file")" /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | sed -n "s/^\"$2\"=\"\(.*\)\"\$/\1/p"
  }

  t0=$(date +%s.%N)
  wine msiexec /i "$(windows_path "$msi_older")" /qn || fail "the silent install of $older failed"
  t1=$(date +%s.%N)
  local first_time
  first_time=$(printf '%.1f' "$(echo "$t1 - $t0" | bc)")
  [ "$(reg_value "$(uninstall_key "$(product_code "$msi_older")")" DisplayVersion)" = "$older" ] \
    || fail "no uninstall entry of $older"

  # The upgrade: the older product goes, the new one takes its place.
  t0=$(date +%s.%N)
  wine msiexec /i "$(windows_path "$msi")" /qn || fail "the silent upgrade to $version failed"
  t1=$(date +%s.%N)
  local install_time
  install_time=$(printf '%.1f' "$(echo "$t1 - $t0" | bc)")
  code=$(product_code "$msi")
  wine reg query "$(uninstall_key "$(product_code "$msi_older")")" >/dev/null 2>&1 \
    && fail "the older version's uninstall entry is still there after the upgrade"
  [ "$(reg_value "$(uninstall_key "$code")" DisplayName)" = "Перенос документов ВЕЛМАР-ЗОРВ" ] \
    || fail "the uninstall entry does not carry the program's name"
  [ "$(reg_value "$(uninstall_key "$code")" DisplayVersion)" = "$version" ] || fail "the uninstall entry is not of $version"
  for f in zorv2velmar.exe fbclient.dll firebird.msg libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    [ -f "$product_dir/$f" ] || fail "the installation has no $f"
  done
  [ -n "$(shortcut)" ] || fail "no Start-menu shortcut «Перенос документов ВЕЛМАР-ЗОРВ»"
  # The entry's icon: Windows Installer keeps the product's icon for "Programs and Features".
  ls "$WINEPREFIX/drive_c/windows/Installer/$code/zorv2velmar.ico" >/dev/null 2>&1 \
    || fail "the product's icon was not registered"
  echo "Installed: $(ls "$product_dir" | tr '\n' ' ')"

  # The installed program, with nothing on WINEPATH: it runs on what the package brought.
  smoke_run installed 'C:\Program Files\zorv2velmar\zorv2velmar.exe' ''

  t0=$(date +%s.%N)
  wine msiexec /x "$(windows_path "$msi")" /qn || fail "the silent uninstall failed"
  t1=$(date +%s.%N)
  local uninstall_time
  uninstall_time=$(printf '%.1f' "$(echo "$t1 - $t0" | bc)")
  [ ! -e "$product_dir" ] || fail "the program's folder is left: $(ls -A "$product_dir" | tr '\n' ' ')"
  [ -z "$(shortcut)" ] || fail "the Start-menu shortcut is left"
  wine reg query "$(uninstall_key "$code")" >/dev/null 2>&1 && fail "the uninstall entry is left"
  wine reg query 'HKLM\Software\zorv2velmar' >/dev/null 2>&1 && fail "HKLM\\Software\\zorv2velmar is left"
  echo "MSI: $(basename "$msi"), $((size / 1024)) KiB; install of $older $first_time s, upgrade to $version $install_time s, uninstall $uninstall_time s"
}

run_under_xvfb() {
  fake_pid= service_pid=
  cleanup() {
    [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null || true
    [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
    fbsmoke stop >/dev/null 2>&1 || true
    wineserver -k 2>/dev/null || true
  }
  trap cleanup EXIT
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
  local t=$(date +%s)
  start_wine
  run_suites
  local suites_done=$(date +%s)
  start_smoke_services
  smoke_run built "$(windows_path "$cross/app/zorv2velmar.exe")" "$(build_winepath)"
  local smoke_done=$(date +%s)
  msi_round_trip
  echo "Under Wine: suites $((suites_done - t)) s, program $((smoke_done - suites_done)) s, installer $(($(date +%s) - smoke_done)) s"
}

if [ "${1:-}" = "--under-xvfb" ]; then
  run_under_xvfb
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# Debian's cross compiler, Wine and the MSI tools, beside what the native build needs.
bash "$repo/scripts/install-deps.sh"
missing=()
for p in g++-mingw-w64-x86-64-posix wine wine64 wixl msitools bc; do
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
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$repo" -B "$cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchains/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_PREFIX_PATH="$sysroot/qt;$sysroot/deps" \
  -DFBCLIENT_LIBRARY="$sysroot/deps/lib/libfbclient.a" \
  -DZV_BUILD_BENCH=OFF -DZV_TEST_RUNTIME_DIR="$build/runtime" -DZV_TEST_FB_PORT="$base_port" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine "${launcher[@]}" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$cross" -j "$(nproc)"
built=$(date +%s)

xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" --under-xvfb
echo "test-windows: passed in $(( $(date +%s) - started )) s (build $(( built - started )) s)"
