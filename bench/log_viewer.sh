#!/usr/bin/env bash
# The error-log viewer over a log of 100 000 entries (about 100 MB), beside `grep -c` counting
# the entries of the same log: the viewer's reading (the entries counted, the summaries of the
# newest 501 and the newest entry whole) and the window opening with it. Best of three, the log
# in the page cache for both.
#
#   bench/log_viewer.sh [build folder]
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
bench="$build/bench/kuvero_bench"
[ -x "$bench" ] || { echo "bench/log_viewer.sh: build the benchmarks first: $bench is missing" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kuvero-log-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export KUVERO_BENCH_LOG_DIR="$work"

# The first run makes the log; it is written out before anything is timed, and then grep and
# the viewer take turns on it.
if ! "$bench" --benchmark_filter='BM_VirhelokinYhteenveto' > /dev/null 2> "$work/err"; then
  echo "NOTE|log viewer: the benchmark failed: $(head -c 300 "$work/err" | tr '\n|' '  ')"
  exit 1
fi
log="$work/virhelog.txt"
sync "$log" 2> /dev/null || sync

now() { date +%s%N; }
grep_times=()
time_grep() {
  local s e
  for _ in 1 2 3; do
    s=$(now)
    n=$(LC_ALL=C grep -c -F ' - virheraportti' "$log")
    e=$(now)
    grep_times+=("$(( (e - s) / 1000 ))")
  done
}
time_grep
if ! "$bench" --benchmark_filter='BM_Virheloki' --benchmark_format=json --benchmark_out="$work/out.json" \
    --benchmark_out_format=json > /dev/null 2> "$work/err"; then
  echo "NOTE|log viewer: the benchmark failed: $(head -c 300 "$work/err" | tr '\n|' '  ')"
  exit 1
fi
time_grep
if [ "$n" != 100000 ]; then
  echo "NOTE|log viewer: grep -c counted $n entries, not 100000"
  exit 1
fi
grep_ms=$(printf '%s\n' "${grep_times[@]}" | sort -n | head -1 | awk '{ printf "%.1f", $1 / 1000 }')

# Best of the runs of each benchmark, in milliseconds.
read -r read_ms window_ms < <(python3 - "$work/out.json" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def best(name):
    times = [r["real_time"] for r in runs if r.get("run_name", r["name"]).startswith(name) and r.get("run_type") != "aggregate"]
    return min(times) if times else float("nan")
print("%.1f %.1f" % (best("BM_VirhelokinYhteenveto100000"), best("BM_VirhelokinTarkastelu100000")))
EOF
)
echo "log viewer: grep -c ${grep_times[*]} us; reading ${read_ms} ms, window ${window_ms} ms" >&2
mb=$(du -m "$log" | cut -f1)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "ROW|error-log viewer: entries and newest summaries|100000 entries (${mb} MB)|${read_ms} ms|grep -c|${grep_ms} ms|$(ratio "$read_ms" "$grep_ms")|<= 2.00"
echo "ROW|error-log viewer: window opened|100000 entries (${mb} MB)|${window_ms} ms|grep -c|${grep_ms} ms|$(ratio "$window_ms" "$grep_ms")|-"
