#!/usr/bin/env bash
# Throughput of the kuvero tool against python-stdnum on the same 1 000 000-line inputs.
# Usage: bench/peers.sh [build folder] [lines]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
lines="${2:-1000000}"
kuvero="$build/kuvero"
[ -x "$kuvero" ] || { echo "build the tool first: $kuvero is missing" >&2; exit 2; }
if ! /usr/bin/python3 -c 'import stdnum' 2>/dev/null; then
  echo "python-stdnum is missing: install the Debian package python3-stdnum" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/bench/peer_inputs.py" "$work" "$lines"

seconds() { local s e; s=$(date +%s.%N); "$@" > /dev/null || true; e=$(date +%s.%N); echo "$e - $s" | bc -l; }

printf '%-10s %-22s %14s %14s %8s\n' input "kuvero command" "kuvero/s" "stdnum/s" ratio
for pair in "iban:iban check" "rf:ref rf-check" "hetu:hetu valid" "ytunnus:ytunnus check"; do
  name="${pair%%:*}"; cmd="${pair#*:}"
  k=$(seconds sh -c "\"$kuvero\" $cmd - < \"$work/$name.txt\"")
  p=$(seconds sh -c "/usr/bin/python3 \"$here/bench/peer_stdnum.py\" $name < \"$work/$name.txt\"")
  printf '%-10s %-22s %14.0f %14.0f %7.1fx\n' "$name" "$cmd" "$(echo "$lines / $k" | bc -l)" \
    "$(echo "$lines / $p" | bc -l)" "$(echo "$p / $k" | bc -l)"
done
