#!/usr/bin/env bash
# The library as another program meets it once installed: `cmake --install` into a temporary
# prefix, then a C program built with pkg-config, a CMake project built with
# find_package(Kuvero), and the Python module, each from the installed files alone; at last the
# uninstall target, which must take away every file and link the installation made.
# Usage: tests/install_test.sh BUILD-FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

# The manifest lists every file and link installed, the links in bin/ among them.
installed=$(cd / && find "$prefix" \( -type f -o -type l \) | sort)
[ "$installed" = "$(sort "$build/install_manifest.txt")" ] \
  || fail "the manifest differs from what was installed: $(diff <(echo "$installed") <(sort "$build/install_manifest.txt") || true)"
for program in kuvero-muistio kuvero-palvelut; do
  if [ -e "$build/$program" ]; then
    [ -L "$prefix/bin/$program" ] && [ -x "$prefix/bin/$program" ] || fail "bin/$program is no link to its program"
  fi
done
[ -f "$prefix/bin/kuvero" ] && [ ! -L "$prefix/bin/kuvero" ] || fail "bin/kuvero is not the tool itself"
[ "$("$prefix/bin/kuvero" --version | head -n 1)" = "$("$build/kuvero" --version | head -n 1)" ] || fail "bin/kuvero --version"

pc=$(find "$prefix" -name kuvero.pc)
[ -n "$pc" ] || fail "no kuvero.pc was installed"
libdir=$(cd "$(dirname "$pc")/.." && pwd)
examples=$prefix/share/doc/kuvero-ruzarir/examples
# Nothing may come from the build folder or the source tree.
export PKG_CONFIG_PATH=$(dirname "$pc") PKG_CONFIG_LIBDIR=$(dirname "$pc")
case "$(pkg-config --cflags --libs kuvero)" in
  *"$build"*|*/capi*) fail "pkg-config points outside the installation: $(pkg-config --cflags --libs kuvero)" ;;
esac

# C with pkg-config, the header compiled as strict C.
${CC:-cc} -std=c99 -Wall -Wextra -pedantic -Werror -o "$work/iban_example" "$examples/iban_example.c" \
  $(pkg-config --cflags --libs kuvero)
out=$(LD_LIBRARY_PATH=$libdir "$work/iban_example" 123456-785)
[ "$out" = "FI21 1234 5600 0007 85 NDEAFIHH" ] || fail "iban_example printed '$out'"
status=0
LD_LIBRARY_PATH=$libdir "$work/iban_example" 123456-786 > /dev/null || status=$?
[ "$status" = 1 ] || fail "iban_example of an invalid account exited with $status"
# The listing is taken whole first: grep -q stopping early would break the pipe under pipefail.
linked=$(LD_LIBRARY_PATH=$libdir ldd "$work/iban_example")
grep -q "$libdir/libkuvero.so.1" <<<"$linked" \
  || fail "iban_example does not use the installed library"

# A CMake project with find_package(Kuvero) and the imported target.
cmake -S "$examples/cmake-project" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="-Wall -Werror" > "$work/cmake.log" || { cat "$work/cmake.log"; fail "the CMake project did not configure"; }
cmake --build "$work/cmake-build" > "$work/cmake-build.log" || { cat "$work/cmake-build.log"; fail "the CMake project did not build"; }
out=$("$work/cmake-build/bankday" 2.5.2024)
[ "$out" = "2.5.2024: pankkipäivä" ] || fail "bankday printed '$out'"
status=0
out=$("$work/cmake-build/bankday" 24.12.2024) || status=$?
[ "$status:$out" = "1:24.12.2024: jouluaatto" ] || fail "bankday of Christmas Eve: $status '$out'"

# Python from the installed module, which finds the installed library by its own place.
pydir=$(dirname "$(find "$prefix" -path '*/kuvero/__init__.py')")
PYTHONPATH=$(dirname "$pydir") /usr/bin/python3 - "$prefix" <<'EOF'
import os, sys
import kuvero
prefix = os.path.realpath(sys.argv[1])
assert os.path.realpath(kuvero.__file__).startswith(prefix), kuvero.__file__
assert os.path.realpath(kuvero._c.lib._name).startswith(prefix), kuvero._c.lib._name
assert kuvero.iban.create("123456-785", grouped=True) == "FI21 1234 5600 0007 85"
assert kuvero.bankday.reason("24.12.2024") == "jouluaatto"
EOF

cmake --build "$build" --target uninstall > "$work/uninstall.log" || { cat "$work/uninstall.log"; fail "the uninstall target failed"; }
left=$(find "$prefix" \( -type f -o -type l -o -path '*kuvero*' \))
[ -z "$left" ] || fail "left after uninstall: $left"
echo "installed library: C, CMake and Python work; uninstalled without a trace"
