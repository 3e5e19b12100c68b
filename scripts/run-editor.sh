#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor with an optional file.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display is available (DISPLAY is not set), so the editor window cannot open here." >&2
  echo "Run it under a virtual display instead:" >&2
  echo "  xvfb-run -a $here/build/kuvero-muistio [file]" >&2
  exit 2
fi
exec "$here/build/kuvero-muistio" "$@"
