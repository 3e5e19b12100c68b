#!/usr/bin/env bash
# The credit-transfer file: `kuvero sepa` beside a plain Python writer of the same payments
# (bench/sepa_peer.py: one durable SQLite transaction per identifier counter, escaped XML, the
# file fsync'ed and renamed into place), and the tool's time as the payments grow. Best of three
# runs each, tool and peer taking turns; the counters are kept between runs, as a company's are.
#
#   bench/sepa.sh [build folder]
#
# KUVERO_SEPA_TOOL names another kuvero binary to measure (an older build, for comparison);
# SEPA_SIZES the sizes (default "10000 32767 100000"; the first is the base of the ratios).
# Last, the same 10 000 payments as pain.001.001.09 and as pain.001.001.02, taking turns.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
tool="${KUVERO_SEPA_TOOL:-$build/kuvero}"
peer="$here/bench/sepa_peer.py"
read -r -a sizes <<< "${SEPA_SIZES:-10000 32767 100000}"
base=${sizes[0]}

[ -x "$tool" ] || { echo "bench/sepa.sh: build the tool first: $tool is missing" >&2; exit 2; }
python=$(command -v python3) || { echo "NOTE|sepa: python3 is missing, no peer to measure"; exit 0; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kuvero-sepa-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tool-counters" "$work/peer-counters"

now() { date +%s%N; }
# Seconds of one run of a command, or "fail".
timed() {
  local s e
  s=$(now)
  if ! "$@" > /dev/null 2> "$work/err"; then
    echo fail
    return
  fi
  e=$(now)
  echo "$(( (e - s) / 1000 ))" | awk '{ printf "%.4f", $1 / 1e6 }'
}
# run_tool PAYMENTS.csv [OPTION]...
run_tool() {
  local csv=$1
  shift
  timed "$tool" sepa "$@" --debtor-name "Maksaja Oy" --debtor-iban FI5542345670000081 --debtor-bic HELSFIHH \
    --debtor-id 0123456789 --date 30.8.2024 --counters "$work/tool-counters" -o "$work/tool.xml" "$csv"
}
run_peer() { timed "$python" "$peer" write "$1" "$work/peer.xml" "$work/peer-counters"; }
min() { printf '%s\n' "$@" | sort -g | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A ours theirs
for n in "${sizes[@]}"; do
  csv="$work/payments-$n.csv"
  "$python" "$peer" make "$n" "$csv"
  # One run of each first: the counter files exist from then on, as they do for a company.
  run_tool "$csv" > /dev/null
  run_peer "$csv" > /dev/null
  t=() p=()
  for _ in 1 2 3; do
    t+=("$(run_tool "$csv")")
    p+=("$(run_peer "$csv")")
  done
  if [[ " ${t[*]} " == *" fail "* ]]; then
    echo "NOTE|sepa: kuvero sepa refused $n payments: $(head -c 300 "$work/err" | tr '\n|' '  ')"
    continue
  fi
  if [[ " ${p[*]} " == *" fail "* ]]; then
    echo "NOTE|sepa: the Python writer failed on $n payments: $(head -c 300 "$work/err" | tr '\n|' '  ')"
    continue
  fi
  count=$(grep -c '<CdtTrfTxInf>' "$work/tool.xml")
  if [ "$count" != "$n" ] || ! grep -q "<NbOfTxs>$n</NbOfTxs>" "$work/tool.xml"; then
    echo "NOTE|sepa: the file of $n payments holds $count transactions"
    continue
  fi
  ours[$n]=$(min "${t[@]}")
  theirs[$n]=$(min "${p[@]}")
  echo "sepa: $n payments: kuvero ${t[*]} s, Python ${p[*]} s" >&2
done

if [ -n "${ours[$base]:-}" ]; then
  echo "ROW|kuvero sepa (credit-transfer file)|$base payments|${ours[$base]} s|Python writer (sqlite, XML, fsync)|${theirs[$base]} s|$(ratio "${ours[$base]}" "${theirs[$base]}")|<= 0.25"
fi
for n in "${sizes[@]:1}"; do
  [ -n "${ours[$n]:-}" ] || continue
  echo "ROW|kuvero sepa (credit-transfer file)|$n payments|${ours[$n]} s|Python writer (sqlite, XML, fsync)|${theirs[$n]} s|$(ratio "${ours[$n]}" "${theirs[$n]}")|-"
  [ -n "${ours[$base]:-}" ] || continue
  case $n in
    32767) goal="<= 3.50" ;;
    100000) goal="<= 11.0" ;;
    *) goal="-" ;;
  esac
  echo "ROW|kuvero sepa, $n vs $base payments|$n payments|${ours[$n]} s|kuvero sepa, $base payments|${ours[$base]} s|$(ratio "${ours[$n]}" "${ours[$base]}")|$goal"
done

# The newer form beside the older, the same payments in the same run.
n=10000
csv="$work/payments-$n.csv"
[ -f "$csv" ] || "$python" "$peer" make "$n" "$csv"
run_tool "$csv" --pain 09 > /dev/null
t09=() t02=()
for _ in 1 2 3; do
  t09+=("$(run_tool "$csv" --pain 09)")
  ok09=$([ -f "$work/tool.xml" ] && grep -c '<CdtTrfTxInf>' "$work/tool.xml")
  t02+=("$(run_tool "$csv" --pain 02)")
done
if [[ " ${t09[*]} ${t02[*]} " == *" fail "* ]]; then
  echo "NOTE|sepa: kuvero sepa --pain 09 or 02 refused $n payments: $(head -c 300 "$work/err" | tr '\n|' '  ')"
elif [ "$ok09" != "$n" ]; then
  echo "NOTE|sepa: the pain.001.001.09 file of $n payments holds $ok09 transactions"
else
  echo "sepa: $n payments: pain.001.001.09 ${t09[*]} s, pain.001.001.02 ${t02[*]} s" >&2
  a=$(min "${t09[@]}") b=$(min "${t02[@]}")
  echo "ROW|kuvero sepa --pain 09 (pain.001.001.09)|$n payments|$a s|kuvero sepa --pain 02 (pain.001.001.02)|$b s|$(ratio "$a" "$b")|<= 1.10"
fi
