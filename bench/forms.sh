#!/usr/bin/env bash
# A document's own form and the recovery journal in the editor window (kuvero-muistio, Qt
# backend, offscreen): the cost of one keystroke into a 100 MiB ANSI document with the journal
# on beside off, the journal's bytes per keystroke, the open and save of a 100 MiB UTF-8
# document beside the same text in ANSI, and the typing lost when the editor is killed while a
# user types (the worst of ROUNDS kills). ROW lines on stdout.
#   bench/forms.sh [build folder]          MIB=100 KEYS=4000 ROUNDS=20 to change
# Times are the best of 3 runs in one process; the journals go to a temporary state folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench=$build/bench/kuvero_document_forms_bench
mib=${MIB:-100}
keys=${KEYS:-4000}
rounds=${ROUNDS:-20}
cache=${TMPDIR:-/tmp}/kuvero-forms-bench
mkdir -p "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/kuvero-forms-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_STATE_HOME=$work/state
mkdir -p "$XDG_STATE_HOME"

if [ ! -x "$bench" ]; then
  echo "NOTE|forms: $bench is missing (cmake --build $build --target kuvero_document_forms_bench)"
  exit 1
fi

utf8=$cache/utf8-$mib.txt
ansi=$cache/ansi-$mib.txt
[ -f "$utf8" ] && [ -f "$ansi" ] || "$bench" make "$mib" "$utf8" "$ansi"

status=0
# step NAME: the figure the program gave for NAME.
step() { awk -F'|' -v s="$1" '$1=="STEP" && $2==s { print $3 }' "$work/steps"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b+0 > 0) printf "%.2f", a/b; else print "-" }'; }
secs() { awk -v a="$1" 'BEGIN { if (a < 0.001) printf "%.1f us", a*1e6; else if (a < 1) printf "%.1f ms", a*1e3; else printf "%.3f s", a }'; }
: >"$work/steps"
for mode in "typing $ansi $keys" "files $utf8 $ansi" "kill $rounds"; do
  # shellcheck disable=SC2086
  if ! "$bench" $mode >>"$work/steps" 2>>"$work/stderr"; then
    echo "NOTE|forms: ${mode%% *} failed (see the messages above the table)"
    status=1
  fi
done

on=$(step typing-on); off=$(step typing-off)
[ -n "$on" ] && [ -n "$off" ] &&
  echo "ROW|muistio keystroke, journal on vs off|$mib MiB ANSI CR LF|$(secs "$on")|journal off|$(secs "$off")|$(ratio "$on" "$off")|<= 1.20"
bytes() { awk -v a="$1" 'BEGIN { printf "%.1f B", a }'; }
slow=$(step journal-bytes-slow); burst=$(step journal-bytes-burst)
[ -n "$slow" ] &&
  echo "ROW|muistio journal bytes per keystroke (each synced alone)|$mib MiB ANSI CR LF|$(bytes "$slow")|typed byte|1 B|$(ratio "$slow" 1)|< 100"
[ -n "$burst" ] && echo "NOTE|forms: journal bytes per keystroke when $keys keys come at full speed (edits joined): $(bytes "$burst")"
for s in open save; do
  u=$(step "$s-utf8"); a=$(step "$s-ansi")
  [ -n "$u" ] && [ -n "$a" ] &&
    echo "ROW|muistio $s UTF-8 LF vs ANSI CR LF|$mib MiB|$(secs "$u")|same text in ANSI|$(secs "$a")|$(ratio "$u" "$a")|<= 1.50"
done
worst=$(step kill-worst); mean=$(step kill-mean)
[ -n "$worst" ] &&
  echo "ROW|muistio typing lost at a kill (worst of $rounds)|8 KiB, a key / 20 ms|$(secs "$worst")|goal|1.000 s|$(ratio "$worst" 1)|<= 1.00"
[ -n "$mean" ] && echo "NOTE|forms: typing lost at a kill, mean of $rounds: $(secs "$mean")"
if [ -s "$work/stderr" ]; then grep -v -e XDG_RUNTIME_DIR -e 'does not support raise' "$work/stderr" >&2 || true; fi
exit $status
