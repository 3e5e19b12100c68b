#!/usr/bin/env bash
# The Python module installed the Python way, offline: pip builds it (Debian's setuptools and
# wheel, no build isolation, no package index) into a virtual environment, once from the
# sources, where the module finds libkuvero.so.1 through the dynamic linker, and once from a
# build folder's python/, whose wheel carries the library beside the module.
# Usage: venv_test.sh BUILD-FOLDER SOURCE-FOLDER (bindings/python). Exit 77: no python3-venv.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! /usr/bin/python3 -m venv --system-site-packages "$work/probe" >"$work/probe.log" 2>&1; then
  if grep -q -e ensurepip -e "No module named venv" "$work/probe.log"; then
    echo "SKIPPED: python3-venv is not installed"; exit 77
  fi
  cat "$work/probe.log" >&2; fail "python3 -m venv"
fi
[ -e "$build/libkuvero.so.1" ] || fail "the build has no libkuvero.so.1"

# What a program sees of the installed module: where it lies, which library it loaded, whether
# it checks without ctypes, and the answers.
cat >"$work/use.py" <<'PY'
import os, sys
import kuvero
from kuvero import _numbers, hetu, iban
venv, library = sys.argv[1], sys.argv[2]
assert os.path.realpath(kuvero.__file__).startswith(os.path.realpath(venv)), kuvero.__file__
with open("/proc/self/maps") as maps:  # the library file the process has mapped
    loaded = {line.split()[-1] for line in maps if "libkuvero.so" in line}
assert {os.path.realpath(p) for p in loaded} == {os.path.realpath(library)}, (loaded, library)
assert _numbers.implementation.__name__ == "kuvero._fast", _numbers.implementation
assert os.path.exists(os.path.join(os.path.dirname(kuvero.__file__), "py.typed"))
assert kuvero.__version__ == sys.argv[3], kuvero.__version__
assert iban.validate("fi21 1234 5600 0007 85") == "FI2112345600000785"
assert hetu.is_valid_many(["131052-308T", "131052-308U", None]) == [True, False, False]
assert kuvero.bankday.reason("24.12.2024") == "jouluaatto"
print("ok:", kuvero.__file__, "over", *loaded)
PY
version=$(sed -n 's/^version = "\(.*\)"/\1/p' "$source/pyproject.toml")
[ -n "$version" ] || fail "pyproject.toml names no version"

install() {  # venv project-folder
  /usr/bin/python3 -m venv --system-site-packages "$1"
  "$1/bin/pip" install --quiet --no-build-isolation --no-index --disable-pip-version-check "$2" \
    >"$1.log" 2>&1 || { cat "$1.log" >&2; fail "pip install $2"; }
}

# From the sources, copied so that the build leaves nothing in the source tree.
mkdir "$work/src"
(cd "$source" && tar --exclude=__pycache__ --exclude=build --exclude='*.egg-info' -cf - .) | tar -C "$work/src" -xf -
install "$work/v1" "$work/src"
site=$("$work/v1/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')
[ ! -e "$site/kuvero/libkuvero.so.1" ] || fail "a wheel from the sources carries a library"
out=$(cd "$work" && LD_LIBRARY_PATH=$build "$work/v1/bin/python" "$work/use.py" "$work/v1" "$build/libkuvero.so.1" "$version") \
  || fail "the module from the sources with the library on the linker's path"
echo "$out"
# Without the library anywhere the linker looks, the import says what is missing (unless a
# library is installed on this machine, which then serves).
if err=$(cd "$work" && env -u LD_LIBRARY_PATH "$work/v1/bin/python" -c 'import kuvero' 2>&1); then
  echo "an installed libkuvero.so.1 serves the module"
else
  grep -q "needs the C library libkuvero.so.1" <<<"$err" || fail "the import failed without saying why: $err"
fi

# From the build folder: the wheel carries the library, nothing else is needed.
mkdir "$work/bt"
(cd "$build/python" && tar --exclude=__pycache__ --exclude=build --exclude='*.egg-info' -chf - .) | tar -C "$work/bt" -xf -
install "$work/v2" "$work/bt"
site=$("$work/v2/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
[ -f "$site/kuvero/libkuvero.so.1" ] || fail "the wheel from the build folder lacks the library"
out=$(cd "$work" && env -u LD_LIBRARY_PATH "$work/v2/bin/python" "$work/use.py" "$work/v2" "$site/kuvero/libkuvero.so.1" "$version") \
  || fail "the module from the build folder's wheel"
echo "$out"
echo "the module installs into a virtual environment from the sources and from a build"
