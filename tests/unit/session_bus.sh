#!/bin/sh
# Runs a test program in a session bus of its own, in a fresh home, so that the user's own keyring is never
# touched: `keyring` with a Secret Service (GNOME Keyring, its login keyring made and unlocked), `bare`
# with none on the bus (tests/unit/bare-session-bus.conf offers no services to start). Exit status 77
# (skipped) when the tools are missing.
#   session_bus.sh keyring|bare PROGRAM [ARGUMENT...]
set -u
mode=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
command -v dbus-run-session >/dev/null 2>&1 || { echo "dbus-run-session is missing (package dbus-bin)"; exit 77; }
if [ "$mode" = keyring ] && ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    echo "gnome-keyring-daemon is missing (package gnome-keyring)"
    exit 77
fi

home=$(mktemp -d) || exit 1
mkdir -m 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime"
unset GNOME_KEYRING_CONTROL DBUS_SESSION_BUS_ADDRESS
if [ "$mode" = keyring ]; then
    dbus-run-session -- sh -c 'printf x | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
        sh "$@"
else
    dbus-run-session --config-file="$here/bare-session-bus.conf" -- "$@"
fi
status=$?
rm -rf "$home"
exit $status
