#!/usr/bin/env bash
# Writes the ABI baseline of the C library as a released commit built it: the commit is checked
# out into a temporary worktree, only libkuvero.so.1 is built (nice, one job, with debug
# information), and abidw describes it without the paths of this machine.
#
# make_baseline.sh COMMIT OUTPUT        e.g. make_baseline.sh 3a42fd5 tests/abi/libkuvero.so.1.abi
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 COMMIT OUTPUT" >&2
  exit 2
fi
commit=$1
output=$(readlink -f "$2")
command -v abidw >/dev/null 2>&1 || { echo "abidw is not installed (Debian package abigail-tools)" >&2; exit 1; }

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
work=$(mktemp -d "${TMPDIR:-/tmp}/kuvero-abi-baseline.XXXXXX")
cleanup() {
  git -C "$repo" worktree remove --force "$work/source" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

git -C "$repo" worktree add --detach "$work/source" "$commit"
cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKUVERO_WITH_QT=OFF -DKUVERO_TESTS=OFF -DKUVERO_BENCH=OFF
nice cmake --build "$work/build" -j1 --target kuvero_c
# Only what kuvero.h declares, ids by hash and file names without folders, so that the same
# commit gives the same file on any machine.
abidw --exported-interfaces-only --drop-private-types --header-file "$work/source/capi/kuvero.h" \
  --no-corpus-path --no-comp-dir-path --no-show-locs --short-locs --type-id-style hash \
  --out-file "$output" "$work/build/libkuvero.so.1"
if grep -q "$work" "$output"; then
  echo "abidw wrote the temporary folder $work into $output" >&2
  exit 1
fi
echo "wrote $output from $commit ($(git -C "$repo" rev-parse "$commit"))"
