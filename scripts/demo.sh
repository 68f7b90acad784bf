#!/usr/bin/env bash
# Sets everything up and runs the program on a local demo: a private Firebird server with demo
# ZORV databases of the current and the previous year, a local demo web service, and settings
# of the demo's own. Everything lives in .demo/ of the checkout; nothing of the user's is touched.
#
#   bash scripts/demo.sh           reuse the demo databases if they exist
#   bash scripts/demo.sh --reset   recreate them (transferred contracts are gone)
#
# Without a DISPLAY the program runs under Xvfb (nothing is visible then; useful for a check).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
demo=$repo/.demo
build=${ZV_BUILD_DIR:-$repo/build}
reset=0
[ "${1:-}" = "--reset" ] && reset=1

bash "$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target zorv2velmar fake_vws

mkdir -p "$demo"
export ZV_FB_ROOT=$demo/fb ZV_FB_PORT=${ZV_DEMO_FB_PORT:-3052}
service_port=${ZV_DEMO_SERVICE_PORT:-8443}
fbserver() { bash "$repo/scripts/fbserver.sh" "$@"; }

service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  fbserver stop >/dev/null 2>&1 || true
}
trap cleanup EXIT

fbserver start

# The demo databases: this year and last year, under the program's fixed names. An earlier
# agreement of the demo customer lets the program settle the customer INN by itself.
this_year=$(date +%Y)
for year in $((this_year - 1)) "$this_year"; do
  file=$demo/db/karvex$year.fdb
  if [ $reset -eq 1 ] || [ ! -f "$file" ]; then
    echo "Creating the demo database of $year"
    fbserver createdb "$file" "$year"
    FIREBIRD=$ZV_FB_ROOT isql-fb -q -user SYSDBA -password quillbark -ch UTF8 "localhost:$file" >/dev/null <<SQL
insert into AGREEMENTS (ID, SUMMA, DOCNUMBER, AGREEMENTDATE, CLIENT_INN, CLIENT_NAME, BUDGETREF)
values (1, 1000, 'Д-$((year - 1))/117', $((year - 1))1215, 7701234567, 'ГБУ «Городская поликлиника № 1»', 1);
commit;
SQL
  fi
  fbserver alias "C:\\Ambrel\\ZORV\\Database\\karvex$year.gdb" "$file"
done

# The demo web service, over HTTPS with a certificate authority of the demo's own.
[ -f "$demo/ca/server.pem" ] || sh "$repo/scripts/make-test-ca.sh" "$demo/ca" >/dev/null
"$build/tests/fakevws/fake_vws" --cert "$demo/ca/server.pem" --key "$demo/ca/server.key" --port "$service_port" \
  --data "$repo/demo/contracts.xml" --inn 7701234567 --user DEMO --password demo >"$demo/service.log" 2>&1 &
service_pid=$!

# Settings of the demo's own: the program reads them from $XDG_CONFIG_HOME on Linux.
mkdir -p "$demo/config/zorv2velmar"
settings=$demo/config/zorv2velmar/zorv2velmar.ini
if [ ! -f "$settings" ]; then
  printf '[General]\n' >"$settings"
fi
python3 - "$settings" "127.0.0.1:$service_port" "$demo/ca/ca.pem" <<'PY'
import configparser, sys
path, host, ca = sys.argv[1:]
cfg = configparser.RawConfigParser()
cfg.optionxform = str
cfg.read(path, encoding="utf-8")
if not cfg.has_section("General"):
    cfg.add_section("General")
cfg.set("General", "ServiceHost", host)
cfg.set("General", "CaFile", ca)
with open(path, "w", encoding="utf-8") as f:
    cfg.write(f, space_around_delimiters=False)
PY
chmod 600 "$settings"

export FIREBIRD=$ZV_FB_ROOT XDG_CONFIG_HOME=$demo/config
echo "Demo web service: https://127.0.0.1:$service_port/vws/process (user DEMO, password demo)"
if [ -z "${DISPLAY:-}" ]; then
  echo "DISPLAY is not set: running the program under Xvfb (a virtual screen, nothing is shown)."
  xvfb-run -a "$build/app/zorv2velmar"
else
  "$build/app/zorv2velmar"
fi
