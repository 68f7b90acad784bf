#!/usr/bin/env bash
# Kills a transfer with SIGKILL at random moments and starts the program's logic again, then
# compares the database with the journal: every agreement in the database must have a journal
# line that says it was written, and no such line may name an agreement that is not there.
# Prints the figures of each trial and the sums.
#
#   bash scripts/trial-kill-during-transfer.sh [trials (20)] [contracts a run (30)]
#
#   ZV_BUILD           the build folder (default <repo>/build); the driver is built there
#   ZV_TRIAL_FB_PORT   port of the trial's own Firebird server (default 5101)
#
# Everything it makes stays in <repo>/.runtime/trial-kill (server, database, journal).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/.." && pwd)
TRIALS=${1:-20}
COUNT=${2:-30}
BUILD=${ZV_BUILD:-$REPO/build}
WORK=$REPO/.runtime/trial-kill
export ZV_FB_ROOT=$WORK/fb
export ZV_FB_PORT=${ZV_TRIAL_FB_PORT:-5101}

cmake --build "$BUILD" --target journal_kill_driver >/dev/null
DRIVER=$BUILD/tests/import/journal_kill_driver

rm -rf "$WORK/journal" "$WORK/home"
mkdir -p "$WORK/journal" "$WORK/home"
bash "$HERE/fbserver.sh" start >/dev/null
trap 'bash "$HERE/fbserver.sh" stop >/dev/null 2>&1 || true' EXIT
bash "$HERE/fbserver.sh" createdb "$WORK/karvex2026.gdb" 2026 >/dev/null
bash "$HERE/fbserver.sh" alias 'C:\Ambrel\ZORV\Database\karvex2026.gdb' "$WORK/karvex2026.gdb" >/dev/null
# The client takes the private server's port from its folder; settings stay in the trial's home.
export FIREBIRD=$ZV_FB_ROOT HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_DATA_HOME=$WORK/home/.local/share
export QT_QPA_PLATFORM=offscreen
J=$WORK/journal

value() { sed -n "s/^$1=//p"; }

# Runs that are not killed give the length of a transfer; each kill falls at a random moment
# within the transfer, counted from its start.
runMs=0
for _ in 1 2; do
    ms=$("$DRIVER" transfer "$J" "$COUNT" 1 | value transfer_ms)
    [ "$ms" -gt "$runMs" ] && runMs=$ms
done
echo "uncut transfer of $COUNT contracts: ${runMs} ms (the longer of two)"

totalSettledWritten=0; totalSettledNot=0; totalRows=0; totalWithout=0; totalClaims=0; totalSaidNot=0; totalUnsettled=0; settledTrials=0
for t in $(seq 1 "$TRIALS"); do
    delay=$(( RANDOM * runMs / 32768 ))
    "$DRIVER" transfer "$J" "$COUNT" $(( t * 1000 )) >"$WORK/run.out" 2>&1 &
    pid=$!
    until grep -q '^transferring' "$WORK/run.out" || ! kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    start=$("$DRIVER" start "$J")
    open=$(echo "$start" | value unsettled_at_start)
    [ "${open:-0}" -gt 0 ] && settledTrials=$((settledTrials + 1))
    sw=$(echo "$start" | value settled_written); snw=$(echo "$start" | value settled_not_written)
    totalSettledWritten=$((totalSettledWritten + sw)); totalSettledNot=$((totalSettledNot + snw))
    r=$("$DRIVER" report "$J")
    rows=$(echo "$r" | value agreements)
    without=$(echo "$r" | value rows_without_line)
    claims=$(echo "$r" | value claims_without_row)
    saidNot=$(echo "$r" | value rows_said_not_written)
    unsettled=$(echo "$r" | value unsettled)
    echo "trial $t: killed ${delay} ms into the transfer; started lines without outcome at the next start: ${open} (settled as written ${sw}, as not written ${snw}); agreements ${rows}; rows without a line ${without}; rows said not written ${saidNot}; claims without a row ${claims}; unsettled after the start ${unsettled}"
    totalWithout=$((totalWithout + without)); totalClaims=$((totalClaims + claims))
    totalSaidNot=$((totalSaidNot + saidNot)); totalUnsettled=$((totalUnsettled + unsettled)); totalRows=$rows
done
echo "trials: $TRIALS; trials whose kill left a started line to settle: $settledTrials (settled as written $totalSettledWritten, as not written $totalSettledNot); agreements in the database at the end: $totalRows"
echo "summed over the trials: rows without a journal line $totalWithout; rows said not written $totalSaidNot; lines claiming a row that is not there $totalClaims; unsettled after a start $totalUnsettled"
[ "$totalWithout" -eq 0 ] && [ "$totalClaims" -eq 0 ] && [ "$totalSaidNot" -eq 0 ] && [ "$totalUnsettled" -eq 0 ]
