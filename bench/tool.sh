#!/usr/bin/env bash
# The kuvero tool's batch commands (one input per line from standard input) against plain C
# readers of the same work: bench/floors/*.c read with fgets, do the check the library does
# with the same algorithm and write the same result lines into one output buffer. Each floor's
# output is compared with the tool's: a floor that answers otherwise is reported, not trusted.
# python-stdnum stands beside the checks it has, as context.
# Usage: bench/tool.sh [build folder] [lines]
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
lines="${2:-1000000}"
kuvero="$build/kuvero"
[ -x "$kuvero" ] || { echo "bench/tool.sh: build the tool first: $kuvero is missing" >&2; exit 2; }
command -v cc > /dev/null || { echo "bench/tool.sh: no C compiler (cc)" >&2; exit 2; }

# The inputs take a while to write: they are kept, one set per line count and generator.
cache="${TMPDIR:-/tmp}/kuvero-tool-bench"
inputs="$cache/inputs-$lines-$(sha1sum "$here/bench/peer_inputs.py" | cut -c1-12)"
if [ ! -f "$inputs/done" ]; then
  echo "bench/tool.sh: writing the inputs ($lines lines each) into $inputs ..." >&2
  rm -rf "$cache"/inputs-* && mkdir -p "$inputs" &&
    /usr/bin/python3 "$here/bench/peer_inputs.py" "$inputs" "$lines" tool && touch "$inputs/done" ||
    { echo "bench/tool.sh: the inputs could not be written" >&2; exit 2; }
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for f in "$here"/bench/floors/*.c; do
  cc -O2 -o "$work/$(basename "$f" .c)" "$f" || { echo "bench/tool.sh: $f does not compile" >&2; exit 2; }
done

# The best wall time of three runs, in seconds: best INPUT COMMAND...
best() {
  local input="$1" b="" s e t
  shift
  for _ in 1 2 3; do
    s=$EPOCHREALTIME
    "$@" < "$input" > /dev/null 2>&1
    e=$EPOCHREALTIME
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }')
    if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  echo "$b"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# input file | the command's words and options | floor
while IFS='|' read -r input command floor; do
  [ -n "$input" ] || continue
  in="$inputs/$input.txt"
  # shellcheck disable=SC2086  # the command's words are meant to split
  "$kuvero" $command - < "$in" > "$work/ours" 2> /dev/null
  ours_rc=$?
  "$work/$floor" < "$in" > "$work/floor"
  floor_rc=$?
  if ! cmp -s "$work/ours" "$work/floor" || [ "$ours_rc" != "$floor_rc" ]; then
    echo "NOTE|kuvero $command: the floor's answers differ from the tool's (status $ours_rc / $floor_rc)"
  fi
  # shellcheck disable=SC2086
  ours=$(best "$in" "$kuvero" $command -)
  theirs=$(best "$in" "$work/$floor")
  echo "ROW|kuvero $command|$lines lines|$ours s|C fgets reader|$theirs s|$(ratio "$ours" "$theirs")|<= 1.00"
done <<'COMMANDS'
account|account check|account_check
iban|iban check|iban_check
iban|iban check --strict|iban_strict
account|iban create|iban_create
account|bic|bic
ref|ref check|ref_check
rf|ref rf-check|rf_check
hetu|hetu valid|hetu_valid
hetu|hetu check|hetu_check
ytunnus|ytunnus check|ytunnus_check
ean|ean check|ean_check
date|bankday|bankday
calc|calc|calc
rule|deadline --today 15.6.2026|deadline
COMMANDS

# python-stdnum, for the checks it has.
if ! /usr/bin/python3 -c 'import stdnum' 2> /dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y --no-install-recommends python3-stdnum > /dev/null 2>&1 || true
fi
if /usr/bin/python3 -c 'import stdnum' 2> /dev/null; then
  for pair in "iban:iban check" "rf:ref rf-check" "hetu:hetu valid" "ytunnus:ytunnus check"; do
    input="${pair%%:*}" command="${pair#*:}"
    # shellcheck disable=SC2086
    ours=$(best "$inputs/$input.txt" "$kuvero" $command -)
    theirs=$(best "$inputs/$input.txt" /usr/bin/python3 "$here/bench/peer_stdnum.py" "$input")
    echo "ROW|kuvero $command|$lines lines|$ours s|python-stdnum|$theirs s|$(ratio "$ours" "$theirs")|-"
  done
else
  echo "NOTE|python-stdnum (Debian python3-stdnum) could not be installed: its context rows are left out"
fi
