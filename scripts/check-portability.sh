#!/bin/sh
# The program must build on Windows as well: POSIX-only headers and calls belong to the small
# platform layer (app/termination_signals.cpp) alone. Fails, naming the lines, when any other
# source of the program uses them. Tests, benchmarks and the fake web service are not shipped
# and may use what Linux gives.
set -eu
cd "$(dirname "$0")/.."

hits=$(grep -rnE --include='*.cpp' --include='*.h' \
    -e '#[[:space:]]*include[[:space:]]*<(unistd\.h|signal\.h|csignal|sys/[a-z_]+\.h|pthread\.h|dlfcn\.h|fcntl\.h|termios\.h|pwd\.h)>' \
    -e '(^|[^_[:alnum:].>])(fork|vfork|execv|execvp|execl|sigaction|kill|pipe|getuid|geteuid|setsid|waitpid)[[:space:]]*\(' \
    app common vws logon grids zorvdb import \
  | grep -v '^app/termination_signals\.cpp:' || true)
if [ -n "$hits" ]; then
    echo "POSIX-only calls outside app/termination_signals.cpp:" >&2
    echo "$hits" >&2
    exit 1
fi
echo "No POSIX-only calls outside app/termination_signals.cpp."
