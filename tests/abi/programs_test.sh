#!/usr/bin/env bash
# Programs of three ages against today's libkuvero.so.1:
#   - old_program.c built against the first release's header (kuvero-v1.h) and linked against
#     that release's library, as a program built then was, runs with today's library and writes
#     its file through the payment functions' KUVERO_1 versions;
#   - the same source rebuilt today against kuvero.h with KUVERO_API_V1 is bound to the same
#     KUVERO_1 versions and does the same;
#   - new_program.c built against today's header is bound to the KUVERO_1.3 versions, runs, and
#     is refused by the first release's library instead of calling it with structs it misreads.
# The first release's library is stood in for by a library of the same soname, version node
# and symbols (those of the baseline, tests/abi/libkuvero.so.1.abi), which is all a program
# takes from the library it is linked against.
#
# programs_test.sh SOURCE_DIR LIBRARY SCHEMA
#   LIBRARY  today's libkuvero.so.1 (the build's file)
#   SCHEMA   the pain.001.001.02 schema the files are validated against
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SOURCE_DIR LIBRARY SCHEMA" >&2
  exit 2
fi
source_dir=$1
library=$(readlink -f "$2")
schema=$3
abi="$source_dir/tests/abi"
cc=${CC:-cc}
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in "$cc" readelf xmllint; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is not installed (scripts/setup.sh installs build-essential and libxml2-utils)"
done
[ -f "$schema" ] || fail "the schema $schema is missing"
[ -f "$library" ] || fail "the library $library is missing"

work=$(mktemp -d "${TMPDIR:-/tmp}/kuvero-abi-programs.XXXXXX")
trap 'rm -rf "$work"' EXIT
cflags=(-std=c99 -Wall -Wextra -pedantic -Werror)
today_dir="$work/today"
mkdir -p "$today_dir"
ln -s "$library" "$today_dir/libkuvero.so.1"

# The stand-in for the first release: every function symbol of the baseline in node KUVERO_1,
# under the first release's version script.
mkdir -p "$work/released"
symbols=$(grep -o "<elf-symbol name='kuvero_[A-Za-z0-9_]*' version='KUVERO_1'" "$abi/libkuvero.so.1.abi" |
          sed "s/<elf-symbol name='\([^']*\)'.*/\1/" | sort -u)
[ "$(wc -l <<<"$symbols")" -ge 100 ] || fail "the baseline names only $(wc -l <<<"$symbols") functions"
sed 's/.*/void &(void) {}/' <<<"$symbols" >"$work/released/stand_in.c"
printf 'KUVERO_1 {\n  global:\n    kuvero_*;\n  local:\n    *;\n};\n' >"$work/released/kuvero.map"
"$cc" -shared -fPIC -o "$work/released/libkuvero.so.1" "$work/released/stand_in.c" \
  -Wl,-soname,libkuvero.so.1 -Wl,--version-script="$work/released/kuvero.map"

payment_functions=(kuvero_SEPA_Tilisiirto_KotimaanMaksu kuvero_SEPA_Tilisiirto_KotimaanMaksuAloitaEra
  kuvero_SEPA_Tilisiirto_KotimaanMaksu_YksiMaksu kuvero_SEPA_Tilisiirto_SepaEraAloita
  kuvero_SEPA_Tilisiirto_SepaMaksu)

# The version a program's reference to each payment function carries must be $2.
bound_to() {
  local program=$1 node=$2 refs f
  refs=$(readelf --dyn-syms -W "$program" | awk '$7 == "UND" { print $8 }')
  for f in "${payment_functions[@]}"; do
    grep -qx "$f@$node" <<<"$refs" ||
      fail "$(basename "$program") refers to $(grep -E "^$f@" <<<"$refs" || echo "no $f"), not $f@$node"
  done
  echo "ok: $(basename "$program") is bound to the payment functions' $node versions"
}

# old_program FOLDER OUTPUT with today's library; its file against the bank's schema.
run_old() {
  local program=$1 name
  name=$(basename "$program")
  mkdir -p "$work/$name.company"
  (cd "$work" && LD_LIBRARY_PATH="$today_dir" "$program" "$work/$name.company" "$work/$name.xml") ||
    fail "$name did not make its file with today's library"
  xmllint --noout --schema "$schema" "$work/$name.xml" || fail "$name's file does not validate against $schema"
  echo "ok: $name made its file with today's library, and it validates"
}

# 1. Built against the first header, linked against the first release.
"$cc" "${cflags[@]}" -I "$abi" -o "$work/old_program" "$abi/old_program.c" "$work/released/libkuvero.so.1"
bound_to "$work/old_program" KUVERO_1
run_old "$work/old_program"

# 2. The same source built today with KUVERO_API_V1, linked against today's library.
"$cc" "${cflags[@]}" -DKUVERO_API_V1 -I "$source_dir/capi" -o "$work/old_source_today" "$abi/old_program.c" \
  "$today_dir/libkuvero.so.1"
bound_to "$work/old_source_today" KUVERO_1
run_old "$work/old_source_today"

# 3. Built today: bound to KUVERO_1.3, runs with today's library, refused by the first release's.
"$cc" "${cflags[@]}" -I "$source_dir/capi" -o "$work/new_program" "$abi/new_program.c" "$today_dir/libkuvero.so.1"
bound_to "$work/new_program" KUVERO_1.3
(cd "$work" && LD_LIBRARY_PATH="$today_dir" "$work/new_program") || fail "new_program failed with today's library"
echo "ok: new_program runs with today's library"
if out=$(cd "$work" && LD_LIBRARY_PATH="$work/released" "$work/new_program" 2>&1); then
  fail "new_program started with the first release's library, which lacks KUVERO_1.3"
fi
grep -q "version \`KUVERO_1.3' not found" <<<"$out" ||
  fail "new_program was refused by the first release's library for another reason: $out"
echo "ok: the first release's library refuses new_program: $out"
