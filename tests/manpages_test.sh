#!/usr/bin/env bash
# The manual pages as man shows them: each renders without a warning, and kuvero.1 keeps up
# with the tool, every command of `kuvero --help` an entry of its own and every option of
# `kuvero COMMAND --help` named. Another program given after the pages' folder has each
# option of its --help named in its page (only programs whose --help needs no display).
# Usage: tests/manpages_test.sh KUVERO-PROGRAM PAGES-FOLDER [PROGRAM...]
# Exit 77 (skipped) where man is not installed.
set -euo pipefail
kuvero=$1
pages=$2
shift 2
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v man > /dev/null || { echo "SKIP: man is not installed (Debian package man-db)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The page as text, its dashes plain hyphens whatever the typesetter made of them.
render() {
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2> "$work/warnings" \
    | sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g'
}

for name in kuvero kuvero-muistio kuvero-palvelut; do
  page=$pages/$name.1
  [ -f "$page" ] || fail "there is no manual page $page"
  render "$page" > "$work/$name.txt" || fail "man could not show $page"
  [ ! -s "$work/warnings" ] || fail "man warns about $page: $(cat "$work/warnings")"
  grep -q '^NAME$' "$work/$name.txt" || fail "$page shows no NAME section"
  for section in SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' ENVIRONMENT FILES EXAMPLES 'SEE ALSO'; do
    grep -qx "$section" "$work/$name.txt" || fail "$page has no section $section"
  done
done

# A name counts when it stands as a word of its own: --name is not found in --debtor-name.
named() { grep -qE -- "(^|[^a-z0-9-])$1([^a-z0-9-]|\$)" "$2"; }

help=$("$kuvero" --help)
commands=$(awk '/^Commands:/ { on = 1; next }
                on && /^$/ { exit }
                on && /^  [a-z]/ { c = ""
                  for (i = 1; i <= NF && $i ~ /^[a-z][a-z0-9-]*$/; i++) c = c (c == "" ? "" : " ") $i
                  print c }' <<<"$help")
[ "$(wc -l <<<"$commands")" -ge 20 ] || fail "kuvero --help listed too few commands to read: $commands"
while IFS= read -r c; do
  # An entry: the command at the start of a tagged paragraph of its section.
  grep -qE "^ {7}$c( |\$)" "$work/kuvero.txt" || fail "kuvero.1 has no entry for the command '$c'"
  # shellcheck disable=SC2086  # a command of two words is two arguments
  options=$("$kuvero" $c --help < /dev/null | { grep -oE -- '--[a-z][a-z0-9-]*' || true; } | sort -u)
  for o in $options; do
    named "$o" "$work/kuvero.txt" || fail "kuvero.1 does not name $o of '$c'"
  done
done <<<"$commands"
for o in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u); do
  named "$o" "$work/kuvero.txt" || fail "kuvero.1 does not name the option $o"
done

for program in "$@"; do
  name=$(basename "$program")
  [ -f "$work/$name.txt" ] || fail "no page was checked for $program"
  options=$("$program" --help < /dev/null | { grep -oE -- '--[a-z][a-z0-9-]*' || true; } | sort -u)
  [ -n "$options" ] || fail "$program --help named no option"
  for o in $options; do
    named "$o" "$work/$name.txt" || fail "the page of $name does not name its option $o"
  done
done
echo "ok: the manual pages render without warnings and name every command and option"
