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

for page in "$packaging"/man/*.1; do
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

# The pages in the set: one for each program.
for program in zt ztexit quorvant hlpview; do
  [ -f "$packaging/man/$program.1" ] || { echo "FAIL: no manual page for $program"; failed=1; }
done

[ $failed = 0 ] && echo "entries and pages: fine"
exit $failed
