#!/usr/bin/env bash
# Checks the Debian package as a user would meet it (CI runs this after scripts/test.sh):
#   - builds it (scripts/package.sh) and unpacks it into a scratch root;
#   - installs its declared dependencies (apt-get satisfy) and checks that they cover what ldd
#     finds for the installed binary: every library it needs resolves, and the package owning
#     each one is declared;
#   - desktop-file-validate on the menu entry, lintian on the package (no errors allowed);
#   - starts the installed program offscreen against a fresh test database on a private Firebird
#     server and the fake web service, until its main window shows, and closes it the normal way.
#
#   ZV_BUILD_DIR   the test build holding the fake web service (default <repo>/build)
#   ZV_FB_PORT     base port (default 3051); the check's server uses ZV_FB_PORT+4, the fake +6
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZV_BUILD_DIR:-$repo/build}
package_build=${ZV_PACKAGE_BUILD_DIR:-$repo/build-package}
work=$package_build/check
fb_port=$(( ${ZV_FB_PORT:-3051} + 4 ))
service_port=$(( ${ZV_FB_PORT:-3051} + 6 ))

fail() { echo "check-package: $*" >&2; exit 1; }
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

package=$(bash "$repo/scripts/package.sh" | tail -n 1)
echo "Package: $package"
dpkg-deb -f "$package" Package Version Depends Recommends

rm -rf "$work"
mkdir -p "$work"
root=$work/root
dpkg-deb -x "$package" "$root"
program=$root/usr/bin/zorv2velmar
[ -x "$program" ] || fail "the package holds no usr/bin/zorv2velmar"

# Declared dependencies installed; then every library of the binary must come from one of them.
depends=$(dpkg-deb -f "$package" Depends)
grep -q 'libfbclient2' <<<"$depends" || fail "libfbclient2 is not among the dependencies: $depends"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -q --no-install-recommends "$depends" >/dev/null
declared=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/:.*//; s/[[:space:]]//g' | sort -u)

ldd_out=$(ldd "$program")
if grep -q 'not found' <<<"$ldd_out"; then
  fail "libraries not found: $(grep 'not found' <<<"$ldd_out")"
fi
owner_of() {
  local path=$1 real
  real=$(readlink -f "$path")
  # Merged /usr: dpkg knows a file under the name its package gave it.
  for candidate in "$path" "$real" "${path#/usr}" "/usr$path" "${real#/usr}" "/usr$real"; do
    dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
for lib in $needed; do
  path=$(awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3 }' <<<"$ldd_out")
  # The dynamic loader appears under its own path, without "=>".
  [ -n "$path" ] || path=$(awk -v lib="$lib" '$1 ~ ("/" lib "$") { print $1 }' <<<"$ldd_out")
  [ -n "$path" ] || fail "ldd does not resolve $lib"
  owner=$(owner_of "$path") || fail "no package owns $path ($lib)"
  grep -qx "$owner" <<<"$declared" || fail "$lib comes from $owner, which the package does not declare"
  echo "  $lib -> $owner"
done

desktop-file-validate "$root/usr/share/applications/zorv2velmar.desktop"
echo "desktop-file-validate: passed"

echo "lintian:"
lintian --fail-on error --tag-display-limit 0 "$package" || fail "lintian reports errors"

# The installed program against a fresh test database and the fake web service.
fake=$build/tests/fakevws/fake_vws
[ -x "$fake" ] || cmake --build "$build" -j "$(nproc)" --target fake_vws
export ZV_FB_ROOT=$work/fb ZV_FB_PORT=$fb_port
fbserver() { bash "$repo/scripts/fbserver.sh" "$@"; }
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  fbserver stop >/dev/null 2>&1 || true
}
trap cleanup EXIT

year=$(date +%Y)
database=$work/db/karvex$year.fdb
fbserver createdb "$database" "$year"
FIREBIRD=$ZV_FB_ROOT isql-fb -q -user SYSDBA -password quillbark -ch UTF8 "127.0.0.1/$fb_port:$database" >/dev/null <<SQL
insert into AGREEMENTS (ID, SUMMA, DOCNUMBER, AGREEMENTDATE, CLIENT_INN, CLIENT_NAME, BUDGETREF)
values (1, 1000, 'Д-1', $((year - 1))1215, 7701234567, 'ГБУ «Городская поликлиника № 1»', 1);
commit;
SQL
fbserver alias "C:\\Ambrel\\ZORV\\Database\\karvex$year.gdb" "$database"

sh "$repo/scripts/make-test-ca.sh" "$work/ca" >/dev/null 2>&1
"$fake" --cert "$work/ca/server.pem" --key "$work/ca/server.key" --port "$service_port" \
  --data "$repo/demo/contracts.xml" --inn 7701234567 --user DEMO --password demo >"$work/service.log" 2>&1 &
service_pid=$!

mkdir -p "$work/config/zorv2velmar"
printf '[General]\nServiceHost=127.0.0.1:%s\nCaFile=%s\n' "$service_port" "$work/ca/ca.pem" \
  >"$work/config/zorv2velmar/zorv2velmar.ini"

log=$work/smoke.log
status=0
env -u DISPLAY QT_QPA_PLATFORM=offscreen FIREBIRD="$ZV_FB_ROOT" XDG_CONFIG_HOME="$work/config" \
  ZV_SMOKE_LOG="$log" timeout 120 "$program" >"$work/program.out" 2>&1 || status=$?
echo "The installed program's run:"
sed 's/^/  /' "$log" 2>/dev/null || true
[ "$status" -eq 0 ] || fail "the program ended with status $status (see $work/program.out)"
version=$(dpkg-deb -f "$package" Version)
grep -qx "version: $version" "$log" || fail "the program does not report the package's version $version"
grep -qx 'window: Перенос документов ВЕЛМАР-ЗОРВ' "$log" || fail "the main window was not shown"
grep -qx 'closed' "$log" || fail "the main window did not close"
if grep -q '^box:\|^input:' "$log"; then
  fail "start-up showed a box: the database or the customer INN was not settled"
fi
echo "check-package: all checks passed"
