#!/usr/bin/env bash
# The Debian package: made by CPack from the build as it is, unpacked into a temporary root,
# and used from there: the tool and its manual page and completion, the C library with its
# header, pkg-config and CMake files, the Python module, the desktop files, and the programs
# with windows under the offscreen platform, whose data folder must be the user's own.
# Usage: tests/package_test.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/*.deb)
control=$(dpkg-deb --field "$deb")
grep -q '^Package: kuvero-ruzarir$' <<< "$control" || fail "the package's name: $control"
grep -q '^Depends: .*libsqlite3' <<< "$control" || fail "the package does not depend on the libraries it links: $control"
root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr

# Everything where Debian looks for it.
for f in bin/kuvero include/kuvero.h lib/libkuvero.so.1 lib/libkuvero.so lib/pkgconfig/kuvero.pc \
         lib/cmake/Kuvero/KuveroConfig.cmake lib/cmake/Kuvero/KuveroTargets.cmake \
         lib/python3/dist-packages/kuvero/__init__.py lib/kuvero-ruzarir/ainehake.oma \
         share/man/man1/kuvero.1.gz share/bash-completion/completions/kuvero \
         share/doc/kuvero-ruzarir/examples/iban_example.c; do
  [ -e "$usr/$f" ] || fail "the package lacks /usr/$f"
done
[ "$(readlink "$usr/bin/kuvero")" = ../lib/kuvero-ruzarir/kuvero ] || fail "/usr/bin/kuvero is no link to the program folder"
[ "$(tr -d '\r\n' < "$usr/lib/kuvero-ruzarir/ainehake.oma")" = "*" ] || fail "ainehake.oma does not redirect to the user's folder"
contents=$(dpkg-deb --contents "$deb")
bad=$(grep -E '\./usr/(lib/kuvero-ruzarir|bin)/' <<<"$contents" | grep -vE '^(d|l|-r[-w]xr-xr-x)|ainehake.oma' || true)
if [ -n "$bad" ]; then
  fail "a program is not executable: $(dpkg-deb --contents "$deb" | grep -E '/usr/(bin|lib/kuvero-ruzarir)/')"
fi

# The tool, its manual page and its completion.
[ "$("$usr/bin/kuvero" iban create --grouped 123456-785)" = "FI21 1234 5600 0007 85" ] || fail "the tool's answer"
manual=$(zcat "$usr/share/man/man1/kuvero.1.gz")
grep -q 'iban create' <<<"$manual" || fail "the manual page does not list the commands"
grep -q '^\.SH EXAMPLES' <<<"$manual" || fail "the manual page has no examples"
completion=$(PATH=$usr/bin:$PATH bash -c '
  source "$1"
  COMP_WORDS=(kuvero iban c); COMP_CWORD=2; _kuvero; echo "${COMPREPLY[*]}"
  COMP_WORDS=(kuvero sepa --deb); COMP_CWORD=2; _kuvero; echo "${COMPREPLY[*]}"' _ "$usr/share/bash-completion/completions/kuvero")
[ "$completion" = $'check create\n--debtor-bic --debtor-iban --debtor-id --debtor-name' ] || fail "completion gave: $completion"

# C against the unpacked library, through its pkg-config file.
export PKG_CONFIG_PATH=$usr/lib/pkgconfig PKG_CONFIG_LIBDIR=$usr/lib/pkgconfig
${CC:-cc} -std=c99 -Wall -Werror -o "$work/iban_example" "$usr/share/doc/kuvero-ruzarir/examples/iban_example.c" \
  $(pkg-config --cflags --libs kuvero)
[ "$(LD_LIBRARY_PATH=$usr/lib "$work/iban_example" 500015-2000081)" = "FI13 5000 1520 0000 81 OKOYFIHH" ] \
  || fail "the C example against the package"
cmake -S "$usr/share/doc/kuvero-ruzarir/examples/cmake-project" -B "$work/cmake-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$usr" > "$work/cmake.log" && cmake --build "$work/cmake-build" >> "$work/cmake.log" \
  || { cat "$work/cmake.log"; fail "the CMake example against the package"; }
[ "$("$work/cmake-build/bankday" 21.6.2024 || true)" = "21.6.2024: juhannusaatto" ] || fail "the CMake example's answer"

# Python from the unpacked module and library.
mkdir "$work/company"
PYTHONPATH=$usr/lib/python3/dist-packages /usr/bin/python3 - "$root" "$work/company" <<'EOF' || fail "the Python module from the package"
import os, sys
import kuvero
root = os.path.realpath(sys.argv[1])
assert os.path.realpath(kuvero._c.lib._name).startswith(root), kuvero._c.lib._name
assert kuvero.hetu.is_valid("010101A900R")
kuvero.set_company_folder(sys.argv[2])
with kuvero.sepa.CreditTransfer(initiator="Yritys Oy", initiator_id="1") as f:
    f.payment(kuvero.sepa.Debtor("30.8.2024", "FI2112345600000785", "NDEAFIHH", "1"),
              kuvero.sepa.Payment(10, "Saaja", "FI2112345600000785"))
    assert b"<NbOfTxs>1</NbOfTxs>" in f.finish()
assert os.path.exists(os.path.join(sys.argv[2], "sepapmt.oma"))
EOF

# Desktop entries and icons.
for app in kuvero-muistio kuvero-palvelut; do
  [ -e "$usr/bin/$app" ] || continue
  desktop=$usr/share/applications/$app.desktop
  grep -q "^Exec=$app" "$desktop" || fail "$desktop does not start $app"
  grep -q "^Icon=$app$" "$desktop" || fail "$desktop names no icon of its own"
  xmllint --noout "$usr/share/icons/hicolor/scalable/apps/$app.svg" || fail "the icon of $app is no SVG"
  if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$desktop" || fail "$desktop"; fi
done

# The programs with windows, offscreen. Each resolves its data folder at start through
# ainehake.oma beside it and makes that folder its current one: the user's documents folder
# ("Omat tiedostot" in the profile) when there is one, else the profile, never the program folder.
home=$work/home
mkdir -p "$home/Omat tiedostot"
started=0
for app in kuvero-muistio kuvero-palvelut; do
  [ -e "$usr/bin/$app" ] || continue
  started=$((started + 1))
  (cd / && exec env -u USERPROFILE HOME="$home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" \
     "$usr/bin/$app" > "$work/$app.log" 2>&1) &
  pid=$!
  pids+=("$pid")
  folder=""
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/$app.log"; fail "$app ended at start"; }
    folder=$(readlink "/proc/$pid/cwd" || true)
    [ "$folder" = "$home/Omat tiedostot" ] && break
    sleep 0.1
  done
  [ "$folder" = "$home/Omat tiedostot" ] || { cat "$work/$app.log"; fail "$app keeps its data in '$folder'"; }
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
[ -e "$usr/bin/kuvero-muistio" ] || fail "the package lacks the editor (a build without Qt?)"
echo "package $(basename "$deb"): $started programs with windows started, every part works from the unpacked root"
