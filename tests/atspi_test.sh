#!/bin/sh
# The screen-reader test (atspi_test.py) in a virtual display of its own and a private session
# bus, on which it starts the accessibility bus:
#
#   atspi_test.sh KUVERO-MUISTIO KUVERO-PALVELUT
#
# Exits 77 (skipped) when the display, the session bus or Debian's python3 with pyatspi is not
# there; the test itself says so too when the accessibility bus cannot start.
set -u
here=$(dirname "$0")
for tool in xvfb-run dbus-run-session dbus-send xprop /usr/bin/python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian: xvfb, dbus-daemon, x11-utils, python3)"
    exit 77
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: /usr/bin/python3 has no pyatspi (Debian: python3-pyatspi)"
  exit 77
fi
# pyatspi belongs to Debian's own python3; one earlier on PATH would not find it.
exec xvfb-run -a -s '-screen 0 1366x768x24' dbus-run-session -- /usr/bin/python3 "$here/atspi_test.py" "$@"
