#!/usr/bin/env bash
# Builds the Debian package and its -dbgsym from the working tree as it is (committed or not):
# dpkg-buildpackage runs in a copy under OUT (default build/package), so the source tree stays
# clean and the .debs land in OUT. With ccache installed, a rebuild takes little more than
# linking.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/package}
mkdir -p "$out"
out=$(cd "$out" && pwd)
src="$out/zentaro"

# The copy holds what git tracks or would add; it is made afresh in the same place, so that the
# compiler sees the same paths each time (ccache hits, identical binaries).
rm -rf "$src" "$out"/*.deb "$out"/*.buildinfo "$out"/*.changes
mkdir -p "$src"
git ls-files -z -co --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | tar --null -T - -cf - | tar -xf - -C "$src"

[ -d /usr/lib/ccache ] && export PATH="/usr/lib/ccache:$PATH"
(cd "$src" && nice -n 10 dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 \
  || { tail -n 40 "$out/build.log" >&2; echo "dpkg-buildpackage failed (log: $out/build.log)" >&2; exit 1; }
ls "$out"/*.deb
