#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what it holds and what it depends on.
set -euo pipefail
build=${1:?build folder}
source=${2:?source folder}
build=$(cd "$build" && pwd)

work=$(mktemp -d)
manifest="$build/install_manifest.txt"
cleanup() {
  # Packaging installs into a staging folder and rewrites the manifest of a real install.
  if [ -f "$work/manifest.saved" ]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap cleanup EXIT
[ -f "$manifest" ] && cp "$manifest" "$work/manifest.saved"

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { cat "$work/cpack.log"; fail "cpack made no single .deb"; }
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = zentaro ] || fail "package name is not zentaro"

# The files, under /usr as a package installs them.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
expect=(
  /usr/bin/zt /usr/bin/zentaro-session
  /usr/share/applications/zt.desktop /usr/share/xsessions/zentaro.desktop
  /usr/share/man/man1/zt.1 /usr/share/icons/hicolor/48x48/apps/zt.png
  /usr/share/zentaro/demo/AUTORUN.DSK /usr/share/zentaro/demo/WALL1.BMP
)
[ -f "$source/resources/ZT.HLP" ] && expect+=(/usr/share/zentaro/ZT.HLP)
[ -x "$build/bin/ztexit" ] && expect+=(/usr/bin/ztexit /usr/share/man/man1/ztexit.1)
[ -x "$build/bin/hlpview" ] && expect+=(/usr/bin/hlpview /usr/share/man/man1/hlpview.1)
[ -x "$build/bin/quorvant" ] && expect+=(/usr/bin/quorvant /usr/share/man/man1/quorvant.1
  /usr/share/applications/quorvant.desktop /usr/share/icons/hicolor/48x48/apps/quorvant.png)
for f in "${expect[@]}"; do
  grep -qxF "$f" "$work/files" || { cat "$work/files"; fail "the package does not hold $f"; }
done
# Everything lies under /usr, nothing under /usr/local or elsewhere.
if grep -v -e '^/$' -e '^/usr/' -e '^/usr$' "$work/files" || grep -q '^/usr/local' "$work/files"; then
  fail "the package holds files outside /usr or in /usr/local"
fi

# The run-time needs that the linker does not see are declared, with either soundfont.
depends=$(dpkg-deb -f "$deb" Depends)
for need in 'libqt6widgets6' 'libsdl2-mixer-2.0-0' 'libx11-6' 'timgm6mb-soundfont | fluid-soundfont-gm'; do
  grep -qF "$need" <<<"$depends" || fail "Depends lacks \"$need\": $depends"
done

echo "package: fine ($(basename "$deb"))"
echo "Depends: $depends"
