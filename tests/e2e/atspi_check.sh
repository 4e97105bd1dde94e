#!/usr/bin/env bash
# The real wizard as a screen reader on Linux sees it: under Xvfb, in a session bus of its own with the
# accessibility bus it starts (at-spi2-core), the wizard runs with Qt's bridge to AT-SPI switched on, and
# atspi_check.py reads it through pyatspi: the source page's fields and browse button by their names, then
# the review page's rows on a small demo database. Exit status 77 (skipped) when the tools are missing.
# Usage: atspi_check.sh BIN_FOLDER
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

for tool in xvfb-run dbus-run-session xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup installs it)"; exit 77; }
done
# The system's own Python, which the Debian package is for, before any other one first in the PATH.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import pyatspi' 2>/dev/null; then
        python=$candidate
        break
    fi
done
[ -n "$python" ] || { echo "pyatspi is missing (package python3-pyatspi)"; exit 77; }
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || { echo "at-spi2-core is missing"; exit 77; }

if [ -z "${ATSPI_CHECK_ON_DISPLAY:-}" ]; then
    export ATSPI_CHECK_ON_DISPLAY=1
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -m 700 "$home/runtime"
    # Never the user's own bus, settings or documents.
    export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
    exit $?
fi

mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$HOME/Documents"
pad=$HOME/Documents/ACT/Demo/Databases/Demo.pad
"$bin/velloran-demo-db" --pad "$pad" --contacts 30 --events 5 --tasks 5 --notes 5 >/dev/null

title="Velloran - Remove Duplicates in ACT!"
# The bridge comes up only when an assistive tool is running; here the check is that tool.
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0" "$bin/velloran" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

status=0
timeout 120 "$python" "$here/atspi_check.py" "$app" "$pad" Demo demo "$title" || status=$?

# The wizard closes as a user closes it, and must end well.
if kill -0 "$app" 2>/dev/null; then
    xdotool search --name "^$title" windowfocus --sync key --delay 50 alt+c >/dev/null 2>&1 || true
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
fi
if kill -0 "$app" 2>/dev/null; then
    echo "the wizard did not close"
    exit 1
fi
wait "$app" || { echo "the wizard ended with status $?"; exit 1; }
exit $status
