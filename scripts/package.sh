#!/usr/bin/env bash
# Builds the Debian packages of this checkout with dpkg-buildpackage, from a clean copy of the
# sources (so neither build/ nor anything else lying in the tree goes in), and puts them, with
# the build log and the .changes, into OUTPUT (default: dist/ in the checkout). The tests run
# during the build, as in any Debian package build; DEB_BUILD_OPTIONS=nocheck skips them.
#
#   ./scripts/package.sh [OUTPUT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$here/dist}" && cd "${1:-$here/dist}" && pwd)"
"$here/scripts/setup.sh"

version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/kuvero-ruzarir-$version
mkdir "$src"
# The sources as git knows them, new files not yet committed included.
(cd "$here" && git ls-files -z --cached --others --exclude-standard) \
  | (cd "$here" && xargs -0 tar --no-recursion -cf - --) | tar -xf - -C "$src"

cd "$src"
dpkg-checkbuilddeps
jobs=$(nproc)
export DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
log="$out/kuvero-ruzarir_${version}_$arch.build"
echo "Building the packages of kuvero-ruzarir $version ($DEB_BUILD_OPTIONS); the log: $log"
if ! dpkg-buildpackage -us -uc -b > "$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "package.sh: dpkg-buildpackage failed; the whole log is $log" >&2
  exit 1
fi
for f in "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes; do
  mv -f "$f" "$out/"
done
echo "Packages in $out:"
(cd "$out" && ls -1 ./*_"$version"_*.deb)
