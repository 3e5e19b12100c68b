#!/usr/bin/env bash
# The large-document table: the editor window and the bare Qt text widget, each document
# size in a process of its own (peak memory is per process). Sizes in MiB from SIZES.
#   bench/large_documents.sh [build/bench/kuvero_large_document_bench]
set -euo pipefail
bench=${1:-build/bench/kuvero_large_document_bench}
dir=${TMPDIR:-/tmp}/kuvero-large-documents
mkdir -p "$dir"
printf '%-7s %6s %-10s %10s %9s %7s %9s\n' view MiB step seconds peak_MiB peak/doc rss_MiB
for mib in ${SIZES:-10 50 100 200}; do
  doc="$dir/doc-$mib.txt"
  [ -f "$doc" ] || "$bench" make "$mib" "$doc"
  for view in editor bare; do
    { "$bench" "$view" "$doc" || echo "$view $mib: failed with status $?" >&2; } | grep -v '^STEP|' 
  done
done
