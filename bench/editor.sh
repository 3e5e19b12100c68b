#!/usr/bin/env bash
# The editor (kuvero-muistio) on large documents, beside the bare QPlainTextEdit, QScintilla
# (Debian's libqscintilla2-qt6-dev, installed on demand; its peer program is compiled here) and
# FeatherPad when installed: open, peak memory, search, one "Etsi seuraava", one "Korvaa" and
# save at 1, 10 and 100 MiB; peak memory over the file's size; the cost of one click at 1 MiB
# beside 100 MiB; 100 000 successive "Korvaa" clicks over 100 MiB. ROW lines on stdout.
#   bench/editor.sh [build folder]          SIZES="1 10 100" RUNS=3 to change
# Times are the best of RUNS processes, peak memory that of the first. Peak memory over the
# file is the growth of the process's peak over its resident size before the open (the Qt
# libraries and the window, the same with any document) divided by the file's size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bench=$build/bench/kuvero_large_document_bench
runs=${RUNS:-3}
sizes=${SIZES:-1 10 100}
clicks=100000
cache=${TMPDIR:-/tmp}/kuvero-editor-bench
mkdir -p "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/kuvero-editor-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

if [ ! -x "$bench" ]; then
  echo "NOTE|editor: $bench is missing (cmake --build $build --target kuvero_large_document_bench)"
  exit 1
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# QScintilla: the package on demand, the peer compiled from bench/editor_qsci_peer.cpp.
qsci=""
if ! have_pkg libqscintilla2-qt6-dev; then
  echo "editor.sh: installing libqscintilla2-qt6-dev" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends libqscintilla2-qt6-dev >&2 || true
fi
if have_pkg libqscintilla2-qt6-dev; then
  peer=$cache/editor_qsci_peer
  if [ ! -x "$peer" ] || [ "$root/bench/editor_qsci_peer.cpp" -nt "$peer" ]; then
    # shellcheck disable=SC2046
    c++ -std=c++20 -O2 -fPIC -o "$peer" "$root/bench/editor_qsci_peer.cpp" \
      $(pkg-config --cflags --libs Qt6Widgets) -lqscintilla2_qt6 >&2 || rm -f "$peer"
  fi
  [ -x "$peer" ] && qsci=$peer
fi
[ -n "$qsci" ] || echo "NOTE|editor: QScintilla peer not available (libqscintilla2-qt6-dev); its rows are skipped"
# FeatherPad brings the whole Qt 5 stack with it: measured only when already installed, and
# then only as a whole program, which this table does not time.
if command -v featherpad >/dev/null 2>&1; then
  echo "NOTE|editor: FeatherPad is installed but has no scripted steps to time; skipped"
else
  echo "NOTE|editor: FeatherPad not installed (it brings Qt 5 along); skipped"
fi

# run VIEW DOC MIB EXTRA...: RUNS processes; their STEP lines into $work/VIEW-MIB.
run() {
  local view=$1 doc=$2 mib=$3; shift 3
  local out=$work/$view-$mib
  : >"$out"
  for ((i = 1; i <= runs; i++)); do
    case $view in
      editor) "$bench" editor "$doc" "$@" ;;
      bare) "$bench" bare "$doc" ;;
      qscintilla) "$qsci" "$doc" ;;
    esac 2>>"$work/stderr" | grep '^STEP|' | sed "s/^/$i|/" >>"$out" || echo "NOTE|editor: $view at $mib MiB failed" 
  done
}
# best VIEW MIB STEP: the least seconds; peak VIEW MIB STEP: peak MiB of the first run;
# growth VIEW MIB STEP: peak of the first run over the resident size before the open, MiB.
best() { awk -F'|' -v s="$3" '$5==s { if (m=="" || $6<m) m=$6 } END { print m }' "$work/$1-$2"; }
peak() { awk -F'|' -v s="$3" '$1==1 && $5==s { print $7 }' "$work/$1-$2"; }
growth() { awk -F'|' -v s="$3" '$1==1 && $5==s { print $7-$8 }' "$work/$1-$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b+0 > 0) printf "%.2f", a/b; else print "-" }'; }
secs() { awk -v a="$1" 'BEGIN { if (a < 0.001) printf "%.1f us", a*1e6; else if (a < 1) printf "%.1f ms", a*1e3; else printf "%.3f s", a }'; }

for mib in $sizes; do
  doc=$cache/doc-$mib.txt
  [ -f "$doc" ] || "$bench" make "$mib" "$doc"
  extra=()
  [ "$mib" = 100 ] && extra=("$clicks")
  run editor "$doc" "$mib" "${extra[@]}"
  run bare "$doc" "$mib"
  [ -n "$qsci" ] && run qscintilla "$doc" "$mib"
  peers=(bare)
  [ -n "$qsci" ] && peers+=(qscintilla)
  for p in "${peers[@]}"; do
    name=$([ "$p" = bare ] && echo "bare QPlainTextEdit" || echo "QScintilla")
    for s in open search etsi korvaa save; do
      o=$(best editor "$mib" $s); t=$(best "$p" "$mib" $s)
      [ -n "$o" ] && [ -n "$t" ] || continue
      what=$s; [ $s = etsi ] && what="Etsi seuraava (one click)"; [ $s = korvaa ] && what="Korvaa (one click)"
      echo "ROW|muistio $what|$mib MiB|$(secs "$o")|$name|$(secs "$t")|$(ratio "$o" "$t")|-"
    done
    o=$(growth editor "$mib" open); t=$(growth "$p" "$mib" open)
    [ -n "$o" ] && [ -n "$t" ] && echo "ROW|muistio peak memory growth at open|$mib MiB|$o MiB|$name|$t MiB|$(ratio "$o" "$t")|-"
  done
  # Peak memory over the file, step by step.
  for s in open search korvaa save; do
    g=$(growth editor "$mib" $s)
    [ -n "$g" ] && echo "ROW|muistio peak memory / file ($s)|$mib MiB|$g MiB|file|$mib MiB|$(ratio "$g" "$mib")|<= 1.30 x file"
  done
  if [ "$mib" = 100 ]; then
    g=$(growth editor "$mib" korvaa-all)
    o=$(best editor "$mib" korvaa-all)
    [ -n "$o" ] && echo "ROW|muistio $clicks successive Korvaa clicks|$mib MiB|$(secs "$o")|goal|1.000 s|$(ratio "$o" 1)|<= 1.00"
    [ -n "$g" ] && echo "ROW|muistio peak memory / file (after $clicks Korvaa)|$mib MiB|$g MiB|file|$mib MiB|$(ratio "$g" "$mib")|<= 1.30 x file"
  fi
done

# One click at 1 MiB beside 100 MiB.
if [ -f "$work/editor-1" ] && [ -f "$work/editor-100" ]; then
  for s in korvaa etsi etsi-case; do
    small=$(best editor 1 $s); large=$(best editor 100 $s)
    what="Korvaa"; [ $s = etsi ] && what="Etsi seuraava"; [ $s = etsi-case ] && what="Etsi seuraava, sama kirjasinkoko"
    echo "ROW|muistio one $what click, 100 MiB vs 1 MiB|100 MiB|$(secs "$large")|same at 1 MiB|$(secs "$small")|$(ratio "$large" "$small")|<= 2.00"
  done
fi
if [ -s "$work/stderr" ]; then grep -v -e XDG_RUNTIME_DIR -e 'does not support raise' "$work/stderr" >&2 || true; fi
