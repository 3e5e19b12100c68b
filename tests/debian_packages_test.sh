#!/usr/bin/env bash
# The Debian packages as a Debian user meets them: built by scripts/package.sh, lintian-clean,
# hardened, installed with apt piece by piece (the tool with only the library), used, then
# purged without a trace. Then the same build installed without a package, by cmake --install
# into /usr/local, used the same way and removed by its uninstall target.
#
# It installs into this system and so needs root (or sudo without a password); it skips
# (status 77) where it cannot, where the packaging tools are missing, or where packages of ours
# are already installed, which it would otherwise remove.
# Usage: tests/debian_packages_test.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
ours=(libkuvero1 libkuvero-dev kuvero kuvero-muistio python3-kuvero)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in dpkg-buildpackage lintian blhc apt-get desktop-file-validate appstreamcli; do
  command -v "$tool" > /dev/null || skip "$tool is missing (scripts/setup.sh installs it)"
done
if [ "$(id -u)" -eq 0 ]; then sudo=()
elif sudo -n true 2> /dev/null; then sudo=(sudo -n)
else skip "installing packages needs root or sudo without a password"; fi
for p in "${ours[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q installed; then
    skip "$p is installed on this system; the test would remove it"
  fi
done

work=$(mktemp -d)
installed_local=0
cleanup() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${ours[@]}" > /dev/null 2>&1 || true
  if [ "$installed_local" = 1 ]; then "${sudo[@]}" cmake --build "$build" --target uninstall > /dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
apt_install() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" > "$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt-get install $*"; }; }

# Built as a release is built; the tests of the sources have run already in this test run.
DEB_BUILD_OPTIONS=nocheck "$source_dir/scripts/package.sh" "$work/out" > "$work/package.log" 2>&1 \
  || { cat "$work/package.log"; fail "scripts/package.sh failed"; }
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
cd "$work/out"
for p in "${ours[@]}"; do
  [ -n "$(ls "${p}_${version}"_*.deb 2> /dev/null)" ] || fail "no package $p of version $version: $(ls)"
done

# lintian: no error, no warning, in any package (overrides carry their reasons in debian/).
for deb in ./*.deb; do
  lintian --fail-on error,warning --no-tag-display-limit "$deb" > "$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log"; fail "lintian on $deb"; }
done
# Each override follows a comment that gives its reason.
for f in "$source_dir"/debian/*.lintian-overrides; do
  [ -e "$f" ] || continue
  unexplained=$(awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next } !reason { print FILENAME ":" FNR ": " $0 }' "$f")
  [ -z "$unexplained" ] || fail "an override without a reason: $unexplained"
done
# Every compiler and linker call took the hardening flags of dpkg-buildflags (PIE is the
# compiler's own default here, which blhc knows), and every program and library is
# position-independent with a read-only relocation table bound at start.
blhc --bindnow ./kuvero-ruzarir_"$version"_*.build > "$work/blhc.log" 2>&1 || { cat "$work/blhc.log"; fail "blhc"; }
for deb in $(ls ./*.deb | grep -v dbgsym); do
  dpkg-deb -x "$deb" "$work/unpacked"
done
elves=0
while read -r elf; do
  elves=$((elves + 1))
  header=$(readelf -h -l -d "$elf")
  grep -q 'Type:.*DYN' <<< "$header" && grep -q GNU_RELRO <<< "$header" && grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<< "$header" \
    || fail "$elf is not hardened (PIE, relro, now)"
done < <(find "$work/unpacked" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
[ "$elves" -ge 5 ] || fail "only $elves programs and libraries in the packages"

# The split: the tool and the library alone, without Qt.
apt_install ./libkuvero1_"$version"_*.deb ./kuvero_"$version"_*.deb
[ "$(dpkg-query -W -f='${Status}' kuvero-muistio 2> /dev/null || true)" != "install ok installed" ] \
  || fail "kuvero-muistio came along with the tool"
[ "$(cd / && kuvero --version | head -n 1)" = "kuvero (Kuvero Ruzarir) $version" ] || fail "kuvero --version: $(kuvero --version)"
[ "$(kuvero iban create --grouped 123456-785)" = "FI21 1234 5600 0007 85" ] || fail "the tool's answer"
completion=$(bash -c 'source /usr/share/bash-completion/completions/kuvero
  COMP_WORDS=(kuvero iban c); COMP_CWORD=2; _kuvero; echo "${COMPREPLY[*]}"')
[ "$completion" = "check create" ] || fail "the completion of kuvero gave: $completion"
library=$(dpkg -L libkuvero1 | grep '/libkuvero\.so\.1$')
case "$library" in /usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/libkuvero.so.1) ;; *) fail "the library lies at $library" ;; esac
for binary in "$(command -v kuvero)" "$library"; do
  linked=$(ldd "$binary")
  if grep -qi 'qt' <<< "$linked"; then fail "$binary links Qt: $linked"; fi
  grep -q 'not found' <<< "$linked" && fail "$binary misses a library: $linked"
done
man --warnings -E UTF-8 -l "$(dpkg -L kuvero | grep 'man1/kuvero.1.gz$')" > /dev/null 2> "$work/man.log" \
  && [ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "the manual page of kuvero"; }

# Everything else.
apt_install $(ls ./*.deb | grep -v dbgsym)
examples=/usr/share/doc/libkuvero-dev/examples
${CC:-cc} -std=c99 -Wall -Werror -o "$work/iban_example" "$examples/iban_example.c" $(pkg-config --cflags --libs kuvero)
[ "$("$work/iban_example" 500015-2000081)" = "FI13 5000 1520 0000 81 OKOYFIHH" ] || fail "the C example"
used=$(ldd "$work/iban_example" | awk '$1 == "libkuvero.so.1" { print $3 }')
[ "$(readlink -f "$used")" = "$(readlink -f "$library")" ] || fail "the C example uses '$used', not $library"
cmake -S "$examples/cmake-project" -B "$work/cmake-build" -G Ninja > "$work/cmake.log" 2>&1 \
  && cmake --build "$work/cmake-build" >> "$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the CMake example"; }
[ "$("$work/cmake-build/bankday" 21.6.2024 || true)" = "21.6.2024: juhannusaatto" ] || fail "the CMake example's answer"
(cd / && /usr/bin/python3 -c "
import kuvero
assert kuvero.__version__ == '$version', kuvero.__version__
assert kuvero.iban.format('FI2112345600000785') == 'FI21 1234 5600 0007 85'
assert kuvero.hetu.is_valid('131052-308T')
assert not kuvero.hetu.is_valid('010101A900R') and kuvero.hetu.is_valid('010101A900R', allow_temporary=True)
") || fail "the Python module"
[ -n "$(find /usr/lib/python3/dist-packages/kuvero -name '*.pyc')" ] || fail "the module was not byte-compiled on installation"
for app in kuvero-muistio kuvero-palvelut; do
  desktop-file-validate "/usr/share/applications/$app.desktop" || fail "$app.desktop"
  appstreamcli validate --no-net --pedantic "/usr/share/metainfo/fi.kuvero.${app#kuvero-}.metainfo.xml" > "$work/as.log" \
    || { cat "$work/as.log"; fail "the AppStream metadata of $app"; }
  man --warnings -E UTF-8 -l "/usr/share/man/man1/$app.1.gz" > /dev/null 2> "$work/man.log" \
    && [ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "the manual page of $app"; }
done

# The programs with windows start, offscreen, with their data folder in the user's own
# data folder, never in the program folder or loose in the home folder.
home=$work/home
mkdir -p "$home"
for app in kuvero-muistio kuvero-palvelut; do
  (cd / && exec env -u USERPROFILE -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
     XDG_RUNTIME_DIR="$work" "$app" > "$work/$app.log" 2>&1) &
  pid=$!
  folder=""
  for _ in $(seq 100); do
    kill -0 "$pid" 2> /dev/null || { cat "$work/$app.log"; fail "$app ended at start"; }
    folder=$(readlink "/proc/$pid/cwd" || true)
    [ "$folder" = "$home/.local/share/kuvero-ruzarir" ] && break
    sleep 0.1
  done
  kill "$pid"; wait "$pid" 2> /dev/null || true
  [ "$folder" = "$home/.local/share/kuvero-ruzarir" ] || { cat "$work/$app.log"; fail "$app keeps its data in '$folder'"; }
done

# Purged, nothing of ours is left: no file, no link, no compiled Python file.
for p in "${ours[@]}"; do dpkg -L "$p"; done | sort -u > "$work/files"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${ours[@]}" > "$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt-get purge"; }
left=$(while read -r f; do
  case "$f" in /usr/lib/kuvero-ruzarir*|/usr/lib/python3/dist-packages/kuvero*|*/cmake/Kuvero*|/usr/share/doc/*kuvero*) ;;
    *) [ -d "$f" ] && continue ;; esac
  if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi
done < "$work/files")
[ -z "$left" ] || fail "left after purge: $left"

# Without a package: cmake --install into /usr/local, used from there, then uninstalled.
installed_local=1
"${sudo[@]}" cmake --install "$build" --prefix /usr/local > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
${CC:-cc} -o "$work/iban_local" "$source_dir/capi/examples/iban_example.c" $(pkg-config --cflags --libs kuvero)
[ "$("$work/iban_local" 123456-785)" = "FI21 1234 5600 0007 85 NDEAFIHH" ] || fail "a program against /usr/local without ldconfig"
(cd / && /usr/bin/python3 -c "import kuvero, sys; assert kuvero.__file__.startswith('/usr/local/'), kuvero.__file__") \
  || fail "python3 does not find the module installed into /usr/local"
[ "$(/usr/local/bin/kuvero --version | head -n 1)" = "kuvero (Kuvero Ruzarir) $version" ] || fail "/usr/local/bin/kuvero"
manifest=$(cat "$build/install_manifest.txt")
for link in /usr/local/bin/kuvero-muistio /usr/local/bin/kuvero-palvelut; do
  [ -L "$link" ] && grep -qx "$link" <<< "$manifest" || fail "$link is not installed or not in the manifest"
done
(cd / && /usr/bin/python3 -c "import kuvero") # leaves compiled files behind, as any use does
"${sudo[@]}" cmake --build "$build" --target uninstall > "$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "the uninstall target"; }
installed_local=0
left=$(while read -r f; do if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done <<< "$manifest"
       find /usr/local -path '*kuvero*' 2> /dev/null)
[ -z "$left" ] || fail "left after uninstall: $left"
echo "packages ${ours[*]} $version: lintian-clean, hardened, installed, used and purged; /usr/local installed and uninstalled"
