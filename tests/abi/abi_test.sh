#!/usr/bin/env bash
# Today's libkuvero.so.1 against the ABI of the first release (tests/abi/libkuvero.so.1.abi):
# a program built against that release must keep running with this library.
#
# abidiff compares every function of the baseline with today's under the same symbol version,
# leaving out added functions (--no-added-syms) and the changes libabigail finds harmless (a
# return type int that became an enum typedef of the same size, enumerators added). Its exit
# status is a bit set: 1 an error, 2 a wrong use, 4 an ABI change (a type reached from an old
# function changed: a struct's size or layout, a parameter), 8 an incompatible change (a
# function or its version gone). Every one of them fails the test.
#
# abidiff cannot compare a function whose first version is no longer its default one (the
# payment functions, name@KUVERO_1 beside name@@KUVERO_1.3): libabigail matches functions by
# name@version and default-ness. Each such function must be called by old_program.c, which
# the test abi.programs runs with this library through exactly those versions.
#
# abi_test.sh BASELINE LIBRARY OLD_PROGRAM
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 BASELINE LIBRARY OLD_PROGRAM" >&2
  exit 2
fi
baseline=$1 library=$2 old_program=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in abidiff readelf; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is not installed (Debian packages abigail-tools and binutils; scripts/setup.sh installs them)"
done
[ -f "$baseline" ] || fail "the baseline $baseline is missing"
[ -f "$library" ] || fail "the library $library is missing"
# Without its debug information abidiff would compare symbol names only, and pass.
readelf -S -W "$library" | grep -q '[.]debug_info' ||
  fail "$library has no debug information (build with -g): abidiff could not compare its types"

# Today's side is read whole: header filters (--hf2 with --drop-private-types) have been seen to
# hide the very struct changes this test is for.
abidiff --no-added-syms --exported-interfaces-only --leaf-changes-only "$baseline" "$library"
status=$?
if [ $status -ne 0 ]; then
  what=()
  (( status & 1 )) && what+=("abidiff failed")
  (( status & 2 )) && what+=("abidiff was used wrongly")
  (( status & 4 )) && what+=("the ABI changed")
  (( status & 8 )) && what+=("the change is incompatible")
  fail "abidiff status $status ($(IFS=';'; echo "${what[*]}")): a program built against the first" \
    "libkuvero.so.1 would break; a function whose arguments change needs a new version" \
    "(kuvero.h, VERSIONS AND COMPATIBILITY)"
fi
echo "ok: abidiff finds no change the first release's programs would notice"

# The functions whose KUVERO_1 version is no longer the default: old_program.c must call each.
exported=$(readelf --dyn-syms -W "$library" | awk '$7 != "UND" { print $8 }')
functions=$(grep -o "<elf-symbol name='kuvero_[A-Za-z0-9_]*' version='KUVERO_1'" "$baseline" |
            sed "s/<elf-symbol name='\([^']*\)'.*/\1/" | sort -u)
[ -n "$functions" ] || fail "the baseline names no function in KUVERO_1"
versioned=()
for f in $functions; do
  grep -qx "$f@@KUVERO_1" <<<"$exported" && continue
  grep -qx "$f@KUVERO_1" <<<"$exported" || fail "$f@KUVERO_1 is gone from the library"
  grep -qw "$f" "$old_program" || fail "$f@KUVERO_1 is no longer the default, and $old_program does not call it"
  versioned+=("$f")
done
if [ ${#versioned[@]} -gt 0 ]; then
  echo "ok: old_program.c runs the KUVERO_1 versions kept beside newer defaults: ${versioned[*]}"
fi
