#!/usr/bin/env bash
# Every file in tests/data is listed in its MANIFEST.tsv with the right size and checksum and a
# source and licence, and every listed file is there: a fixture cannot come in without the
# record of where it is from.
set -uo pipefail
data=${1:?tests/data folder}
cd "$data" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

[ -f MANIFEST.tsv ] || { echo "FAIL: no MANIFEST.tsv in $data"; exit 1; }
[ -d LICENSES ] && [ -n "$(ls LICENSES)" ] || fail "no licence texts in LICENSES/"

listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
# Columns: file, kind, expectation, source, licence, path in the source, size, SHA-256, notes.
while IFS=$'\t' read -r file kind expect origin licence _ size sha _; do
  [ "$file" = file ] && continue # the heading
  echo "$file" >>"$listed"
  [ -n "$kind" ] && [ -n "$expect" ] && [ -n "$origin" ] && [ -n "$licence" ] \
    || { fail "$file: kind, expectation, source or licence missing"; continue; }
  [ -f "$file" ] || { fail "$file is listed but not there"; continue; }
  [ "$(stat -c %s "$file")" = "$size" ] || fail "$file: size is not $size"
  [ "$(sha256sum <"$file" | cut -d' ' -f1)" = "$sha" ] || fail "$file: SHA-256 differs from the manifest"
done <MANIFEST.tsv

# Files not listed (the manifest, the licences and the README describe the folder itself).
while read -r file; do
  grep -qxF "$file" "$listed" || fail "$file is not listed in MANIFEST.tsv"
done < <(find . -type f ! -name MANIFEST.tsv ! -name README.md ! -path './LICENSES/*' | sed 's|^\./||' | sort)
dupes=$(sort "$listed" | uniq -d)
[ -z "$dupes" ] || fail "listed twice: $dupes"

[ $failed = 0 ] && echo "fixtures: $(wc -l <"$listed") files, each listed with source, licence and checksum"
exit $failed
