#!/usr/bin/env bash
# A private Firebird 3 server for development and tests. It never touches the
# system server: everything lives under one root folder of its own.
#
#   ZV_FB_ROOT  root folder (default <repo>/.runtime/fb)
#   ZV_FB_PORT  TCP port    (default 3051)
#   ZV_FB_WIRECRYPT  WireCrypt of a new root (default: the server's own, encryption on)
#
# Commands:
#   start                    set up the root (once) and start the server; no-op when running
#   stop                     stop the server this root started
#   status                   print "running pid port" or "stopped"; exit 0 when running
#   env                      print export lines for a client of this server
#   alias <name> <file>      add or replace an alias line in databases.conf
#   createdb <file> [year]   drop <file> if present, create it from db/schema.sql and db/seed.sql
#   dropdb <file>            drop the database file
#
# A client started with FIREBIRD=<root> takes its default port from <root>/firebird.conf,
# so names such as localhost:C:\Ambrel\ZORV\Database\karvex2026.gdb reach this server
# once the alias exists.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO=$(cd "$HERE/.." && pwd)
R=${ZV_FB_ROOT:-$REPO/.runtime/fb}
PORT=${ZV_FB_PORT:-3051}
PASSWORD=quillbark
FB_SERVER=${ZV_FB_SERVER:-/usr/sbin/firebird}
FB_ISQL=${ZV_FB_ISQL:-isql-fb}
FB_LIBDIR=${ZV_FB_LIBDIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0}

die() { echo "fbserver: $*" >&2; exit 1; }

# Absolute root, so the pid file and the aliases stay valid whatever the caller's folder.
mkdir -p "$R"
R=$(cd "$R" && pwd)
PIDFILE=$R/firebird.pid

write_config() {
    cat >"$R/firebird.conf" <<EOF
# Private server of zorv2velmar (written by scripts/fbserver.sh)
RemoteServicePort = $PORT
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $R/security3.fdb
UdfAccess = None
DatabaseAccess = Full
IpcName = zv_fb_$PORT
EOF
    if [ -n "${ZV_FB_WIRECRYPT:-}" ]; then
        echo "WireCrypt = $ZV_FB_WIRECRYPT" >>"$R/firebird.conf"
    fi
    [ -f "$R/databases.conf" ] || cat >"$R/databases.conf" <<EOF
# Aliases of the private server: alias = file
security.db = $R/security3.fdb
EOF
    cp "$FB_LIBDIR/plugins.conf" "$R/plugins.conf"
    cp "$FB_LIBDIR/firebird.msg" "$R/firebird.msg"
    # The intl module is found relative to the root: it must be a real copy.
    rm -rf "$R/intl"
    cp -rL "$FB_LIBDIR/intl" "$R/intl"
    mkdir -p "$R/lock" "$R/db"
}

client_env() {
    FIREBIRD=$R FIREBIRD_LOCK=$R/lock "$@"
}

make_security_db() {
    [ -f "$R/security3.fdb" ] && return 0
    # Embedded engine: no server needed to create the users.
    client_env "$FB_ISQL" -q -user SYSDBA >/dev/null <<EOF
create database '$R/security3.fdb';
create user SYSDBA password '$PASSWORD';
commit;
exit;
EOF
}

pid_alive() {
    [ -f "$PIDFILE" ] || return 1
    local pid
    pid=$(cat "$PIDFILE")
    # A stale pid file may name a process that now runs something else.
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ "$(ps -o comm= -p "$pid")" = firebird ]
}

port_taken() {
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null
}

answers() {
    # A tiny SQL round trip through TCP proves the server is listening and the password works.
    client_env "$FB_ISQL" -q -user SYSDBA -password "$PASSWORD" \
        "127.0.0.1/$PORT:$R/security3.fdb" >/dev/null 2>&1 <<<"select 1 from rdb\$database;"
}

cmd_start() {
    if pid_alive; then
        return 0
    fi
    # Another server on the port would answer in place of ours.
    if port_taken; then
        die "port $PORT is already in use (another server? set ZV_FB_PORT)"
    fi
    write_config
    make_security_db
    # A plain command (not a function) in the background: $! is the server's own pid.
    # The port and the bind address come from $R/firebird.conf (-p would listen on every address).
    FIREBIRD=$R FIREBIRD_LOCK=$R/lock "$FB_SERVER" </dev/null >"$R/firebird.out" 2>&1 &
    echo $! >"$PIDFILE"
    for _ in $(seq 1 100); do
        if answers; then
            return 0
        fi
        pid_alive || die "server exited; see $R/firebird.out and $R/firebird.log"
        sleep 0.1
    done
    die "server does not answer on port $PORT"
}

cmd_stop() {
    pid_alive || { rm -f "$PIDFILE"; return 0; }
    local pid
    pid=$(cat "$PIDFILE")
    kill "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$PIDFILE"
}

cmd_status() {
    if pid_alive; then
        echo "running $(cat "$PIDFILE") $PORT"
    else
        echo "stopped"
        return 1
    fi
}

cmd_env() {
    echo "export FIREBIRD=$R"
    echo "export FIREBIRD_LOCK=$R/lock"
}

cmd_alias() {
    [ $# -eq 2 ] || die "usage: alias <name> <file>"
    local name=$1 file=$2
    [ -f "$R/databases.conf" ] || write_config
    case "$file" in /*) ;; *) file=$(pwd)/$file ;; esac
    # Replace the line of this alias (the name compared literally), keep every other line.
    local tmp="$R/databases.conf.tmp"
    awk -v name="$name" '
        { line = $0; eq = index(line, "=") }
        eq > 0 {
            key = substr(line, 1, eq - 1); sub(/^[ \t]+/, "", key); sub(/[ \t]+$/, "", key)
            if (key == name) next
        }
        { print }' "$R/databases.conf" >"$tmp"
    printf '%s = %s\n' "$name" "$file" >>"$tmp"
    # The server re-reads the file when its modification time (in whole seconds) changes: two
    # edits within one second would go unnoticed, so the time always moves on by at least one.
    local before now
    before=$(stat -c %Y "$R/databases.conf")
    now=$(date +%s)
    [ "$now" -gt "$before" ] || now=$((before + 1))
    touch -d "@$now" "$tmp"
    mv "$tmp" "$R/databases.conf"
}

sql_quote() { printf "%s" "${1//\'/\'\'}"; }

cmd_dropdb() {
    [ $# -eq 1 ] || die "usage: dropdb <file>"
    local file=$1
    case "$file" in /*) ;; *) file=$(pwd)/$file ;; esac
    [ -f "$file" ] || return 0
    if pid_alive; then
        client_env "$FB_ISQL" -q -user SYSDBA -password "$PASSWORD" \
            "127.0.0.1/$PORT:$file" >/dev/null <<<"drop database;" || rm -f "$file"
    else
        rm -f "$file"
    fi
}

cmd_createdb() {
    [ $# -ge 1 ] && [ $# -le 2 ] || die "usage: createdb <file> [year]"
    local file=$1 year=${2:-$(date +%Y)}
    [[ "$year" =~ ^[0-9]{4}$ ]] || die "year must have four digits: $year"
    case "$file" in /*) ;; *) file=$(pwd)/$file ;; esac
    pid_alive || cmd_start
    cmd_dropdb "$file"
    mkdir -p "$(dirname "$file")"
    local q
    q=$(sql_quote "$file")
    {
        echo "set sql dialect 1;"
        echo "create database '127.0.0.1/$PORT:$q' user 'SYSDBA' password '$PASSWORD' default character set WIN1251;"
        cat "$REPO/db/schema.sql"
        sed "s/@YEAR@/$year/g" "$REPO/db/seed.sql"
        echo "commit;"
    } | client_env "$FB_ISQL" -q -bail -ch UTF8 -sqldialect 1 >/dev/null \
        || die "could not create $file"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
    start) cmd_start ;;
    stop) cmd_stop ;;
    status) cmd_status ;;
    env) cmd_env ;;
    alias) cmd_alias "$@" ;;
    createdb) cmd_createdb "$@" ;;
    dropdb) cmd_dropdb "$@" ;;
    *) die "usage: fbserver.sh start|stop|status|env|alias <name> <file>|createdb <file> [year]|dropdb <file>" ;;
esac
