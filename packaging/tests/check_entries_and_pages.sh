#!/usr/bin/env bash
# The desktop entries pass desktop-file-validate, and every manual page renders without a
# single warning from man and groff.
set -uo pipefail
packaging=${1:?packaging source folder}
failed=0

for entry in "$packaging"/applications/*.desktop "$packaging"/xsessions/*.desktop; do
  if ! out=$(desktop-file-validate "$entry" 2>&1) || [ -n "$out" ]; then
    echo "FAIL: $entry does not validate:"; echo "$out"; failed=1
  fi
done

for page in "$packaging"/man/*/*.1; do
  # A page that only points at another (".so man1/zentaro.1") must point at one that exists.
  if target=$(sed -n 's/^\.so //p' "$page") && [ -n "$target" ]; then
    [ -f "$(dirname "$page")/$(basename "$target")" ] || { echo "FAIL: $page points at missing $target"; failed=1; }
    continue
  fi
  # MANROFFSEQ='' keeps preprocessors named by the user's environment out; the pages name
  # their own (tbl) in their first line.
  out=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$out" ]; then
    echo "FAIL: $page renders with warnings:"; echo "$out"; failed=1
  fi
  # A page that renders empty would pass the warnings check.
  if ! MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q .; then
    echo "FAIL: $page renders nothing"; failed=1
  fi
done

# The theme files' MIME type is taken by the MIME database, and the entry that opens them
# names it.
mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir "$mime/packages"
cp "$packaging/mime/zentaro.xml" "$mime/packages/"
if ! out=$(XDG_DATA_DIRS=$(dirname "$mime") update-mime-database "$mime" 2>&1) || [ -n "$out" ]; then
  echo "FAIL: the MIME database does not take mime/zentaro.xml:"; echo "$out"; failed=1
fi
grep -q '^[0-9]*:application/x-zentaro-theme:\*\.dsk$' "$mime/globs2" 2>/dev/null \
  || { echo "FAIL: no *.dsk glob for application/x-zentaro-theme"; failed=1; }
grep -qx 'MimeType=application/x-zentaro-theme;' "$packaging/applications/zt.desktop" \
  || { echo "FAIL: zt.desktop does not open application/x-zentaro-theme"; failed=1; }

# The pages in the set: one in English for each program; each German page translates one of
# them, section for section.
for program in zt ztexit quorvant hlpview zentaro zentaro-session; do
  [ -f "$packaging/man/en/$program.1" ] || { echo "FAIL: no English manual page for $program"; failed=1; }
done
for page in "$packaging"/man/de/*.1; do
  english="$packaging/man/en/$(basename "$page")"
  [ -f "$english" ] || { echo "FAIL: $page translates no English page"; failed=1; continue; }
  for request in SH TP TS; do
    if [ "$(grep -c "^\\.$request" "$page")" != "$(grep -c "^\\.$request" "$english")" ]; then
      echo "FAIL: $page and $english differ in their number of .$request"; failed=1
    fi
  done
done

[ $failed = 0 ] && echo "entries and pages: fine"
exit $failed
