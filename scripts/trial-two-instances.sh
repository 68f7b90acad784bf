#!/usr/bin/env bash
# Two program instances on one ZORV database, each with a settings folder and a journal of its
# own, transfer the same tagged contracts; the figures say how many contracts ended up written
# twice. Each instance is tests/app/transfer_instance: the program's window, boxes and progress
# window, driven without anybody at the screen, every box answered with its default button.
#
#   bash scripts/trial-two-instances.sh [TRIALS]     (default 20 trials of each mode)
#
# Modes:
#   together   both press «Перенос отмеченных записей» at the same moment
#   apart      the second presses 0-3 s after the first
#   refresh    the second refreshes while the first writes, then transfers at once
#
# A private Firebird server and a local web service run for the trials only, on ports
# ZV_TRIAL_FB_PORT (default 4801) and ZV_TRIAL_SERVICE_PORT (default 4802), with everything
# under .runtime/trial of the checkout.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZV_BUILD_DIR:-$repo/build}
trials=${1:-20}
root=$repo/.runtime/trial
fb_port=${ZV_TRIAL_FB_PORT:-4801}
service_port=${ZV_TRIAL_SERVICE_PORT:-4802}
year=$(date +%Y)

cmake --build "$build" --target transfer_instance fake_vws >/dev/null

mkdir -p "$root"
export ZV_FB_ROOT=$root/fb ZV_FB_PORT=$fb_port
fbserver() { bash "$repo/scripts/fbserver.sh" "$@"; }
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  fbserver stop >/dev/null 2>&1 || true
}
trap cleanup EXIT
fbserver start >/dev/null

db=$root/db/karvex$year.fdb
mkdir -p "$root/db"
fbserver createdb "$db" "$year" >/dev/null
fbserver alias "C:\\Ambrel\\ZORV\\Database\\karvex$year.gdb" "$db" >/dev/null
sql() {
  FIREBIRD=$ZV_FB_ROOT isql-fb -q -user SYSDBA -password quillbark -ch UTF8 "localhost/$fb_port:$db"
}
# An earlier agreement of the customer lets each instance settle the customer INN by itself.
sql >/dev/null <<SQL
insert into AGREEMENTS (ID, SUMMA, DOCNUMBER, AGREEMENTDATE, CLIENT_INN, CLIENT_NAME, BUDGETREF)
values (1, 1000, 'Д-$((year - 1))/117', $((year - 1))1215, 7701234567, 'ГБУ «Городская поликлиника № 1»', 1);
commit;
SQL

[ -f "$root/ca/server.pem" ] || sh "$repo/scripts/make-test-ca.sh" "$root/ca" >/dev/null 2>&1
"$build/tests/fakevws/fake_vws" --cert "$root/ca/server.pem" --key "$root/ca/server.key" --port "$service_port" \
  --data "$repo/demo/contracts.xml" --inn 7701234567 --user DEMO --password demo >"$root/service.log" 2>&1 &
service_pid=$!

for who in a b; do
  mkdir -p "$root/$who/config/zorv2velmar" "$root/$who/data"
  printf '[General]\nServiceHost=127.0.0.1:%s\nCaFile=%s\n' "$service_port" "$root/ca/ca.pem" \
    >"$root/$who/config/zorv2velmar/zorv2velmar.ini"
  chmod 600 "$root/$who/config/zorv2velmar/zorv2velmar.ini"
done

instance() {  # who, then the driver's timing arguments
  local who=$1
  shift
  QT_QPA_PLATFORM=offscreen FIREBIRD=$ZV_FB_ROOT XDG_CONFIG_HOME=$root/$who/config XDG_DATA_HOME=$root/$who/data \
    "$build/tests/app/transfer_instance" --user DEMO --password demo "$@" >"$root/$who.out" 2>"$root/$who.err"
}

# Agreements of the contracts (the settling one left out): distinct ones, and rows beyond one per contract.
count_agreements() {
  sql <<'SQL' | awk '/^(DISTINCT|TWICE)=/ { print }' | tr '\n' ' ' || true
select 'DISTINCT=' || count(*) from (select distinct CLIENT_INN, EXECUTER_INN, AGREEMENTDATE, trim(DOCNUMBER) N
  from AGREEMENTS where ID <> 1);
select 'TWICE=' || coalesce(sum(c - 1), 0) from (select count(*) c from AGREEMENTS where ID <> 1
  group by CLIENT_INN, EXECUTER_INN, AGREEMENTDATE, trim(DOCNUMBER) having count(*) > 1);
SQL
}

printf '%-9s %5s  %-110s %-110s %s\n' mode trial "first instance" "second instance" database
for mode in together apart refresh; do
  total_contracts=0
  total_twice=0
  for trial in $(seq 1 "$trials"); do
    sql >/dev/null <<'SQL'
delete from PAYMENTSCHEDULE;
delete from AGREEMENTS where ID <> 1;
commit;
SQL
    now=$(date +%s%3N)
    t=$((now + 6000))  # both have started, logged on and refreshed by then
    instance a --press-at $t &
    first=$!
    case $mode in
      together) instance b --press-at $t & ;;
      apart) instance b --press-at $((t + RANDOM % 3001)) & ;;
      refresh) instance b --refresh-at $((t + 300 + RANDOM % 1500)) & ;;
    esac
    second=$!
    wait "$first" "$second" || true
    figures=$(count_agreements)
    distinct=$(sed -n 's/.*DISTINCT=\([0-9]*\).*/\1/p' <<<"$figures")
    twice=$(sed -n 's/.*TWICE=\([0-9]*\).*/\1/p' <<<"$figures")
    total_contracts=$((total_contracts + distinct))
    total_twice=$((total_twice + twice))
    printf '%-9s %5d  %-110s %-110s contracts=%s written_twice=%s\n' "$mode" "$trial" \
      "$(grep -h '^tagged=' "$root/a.out" || echo 'no result')" "$(grep -h '^tagged=' "$root/b.out" || echo 'no result')" \
      "$distinct" "$twice"
  done
  echo "SUMMARY $mode: trials=$trials contracts=$total_contracts written_twice=$total_twice"
done
