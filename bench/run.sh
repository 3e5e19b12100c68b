#!/usr/bin/env bash
# The whole speed and memory table in one run: builds what the comparisons need, runs each
# area's script (the editor, the kuvero tool, the credit-transfer file, the error-log viewer,
# a document's own form and the recovery journal)
# and prints one table — what, size, our figure, the floor or peer measured in the same run,
# its figure, the ratio (ours / theirs, lower is better) and the goal.
#
#   bench/run.sh [build folder] [area ...]      areas: editor tool sepa log_viewer forms (all by default)
#
# Peers (Debian packages, npm packages) are installed on demand by the area scripts, never by the
# build. The raw rows are kept in $TMPDIR/kuvero-bench-rows.txt.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
[ $# -gt 0 ] && shift
areas=("$@")
[ ${#areas[@]} -gt 0 ] || areas=(editor tool sepa log_viewer forms)

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
echo "building in $build ..." >&2
cmake --build "$build" -j"$(nproc)" >&2 || { echo "bench/run.sh: the build failed" >&2; exit 1; }

rows="${TMPDIR:-/tmp}/kuvero-bench-rows.txt"
: > "$rows"
status=0
for area in "${areas[@]}"; do
  script="$here/bench/$area.sh"
  if [ ! -x "$script" ]; then
    echo "bench/run.sh: no such area: $area ($script)" >&2
    status=2
    continue
  fi
  echo "== $area" >&2
  # Each script's rows go to the table; everything else it says passes through.
  out="$rows.$area"
  "$script" "$build" > "$out"
  rc=$?
  cat "$out" >> "$rows"
  grep -v -e '^ROW|' -e '^NOTE|' "$out" >&2
  rm -f "$out"
  if [ "$rc" -ne 0 ]; then
    echo "bench/run.sh: $area failed with status $rc" >&2
    status=1
  fi
done

python3 - "$rows" <<'EOF'
import sys
rows, notes = [], []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    if line.startswith("ROW|"):
        f = line.split("|")[1:]
        rows.append((f + [""] * 7)[:7])
    elif line.startswith("NOTE|"):
        notes.append(line[5:])
head = ("what", "size", "ours", "floor or peer", "theirs", "ratio", "goal")
def met(r):
    goal, ratio = r[6].strip(), r[5].strip()
    strict = goal.startswith("<") and not goal.startswith("<=")
    if not goal.startswith("<"):
        return ""
    try:
        bound = float(goal[1 if strict else 2:].split()[0])
        return "yes" if (float(ratio) < bound if strict else float(ratio) <= bound) else "NO"
    except ValueError:
        return "?"
table = [head + ("met",)] + [tuple(r) + (met(r),) for r in rows]
widths = [max(len(t[i]) for t in table) for i in range(len(head) + 1)]
for i, t in enumerate(table):
    print("  ".join(c.ljust(w) for c, w in zip(t, widths)).rstrip())
    if i == 0:
        print("  ".join("-" * w for w in widths))
for n in notes:
    print("note:", n)
EOF
exit $status
