#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as Debian checks its own: what it holds and
# depends on, the copyright file and changelog, stripped programs, compressed manual pages, and
# lintian's verdict (errors and warnings fail, unless the package's overrides give a reason).
# Then it unpacks the package into a scratch root and starts zt there through the launcher of
# the desktop entry: on a theme in another folder (whose wallpaper is named relative to that
# folder), and with no theme in a fresh home folder (the demo shows).
set -euo pipefail
build=${1:?build folder}
source=${2:?source folder}
build=$(cd "$build" && pwd)

work=$(mktemp -d)
manifest="$build/install_manifest.txt"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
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

# --- the control fields ----------------------------------------------------------------------
[ "$(dpkg-deb -f "$deb" Package)" = zentaro ] || fail "package name is not zentaro"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$maintainer" || fail "Maintainer is not \"Name <address>\": $maintainer"
# One entry for each library (dpkg-shlibdeps finds them) and what is loaded at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for need in 'libqt6widgets6' 'libsdl2-mixer-2.0-0' 'libx11-6' 'timgm6mb-soundfont | fluid-soundfont-gm'; do
  grep -qF "$need" <<<"$depends" || fail "Depends lacks \"$need\": $depends"
done
twice=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ *([^ ]+).*/\1/' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names $twice more than once: $depends"

# --- the files, under /usr as a package installs them -----------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expect=(
  /usr/bin/zt /usr/bin/zentaro /usr/bin/zentaro-session
  /usr/share/applications/zt.desktop /usr/share/xsessions/zentaro.desktop
  /usr/share/mime/packages/zentaro.xml /usr/share/icons/hicolor/48x48/apps/zt.png
  /usr/share/man/man1/zt.1.gz /usr/share/man/man1/zentaro.1.gz /usr/share/man/man1/zentaro-session.1.gz
  /usr/share/doc/zentaro/copyright /usr/share/doc/zentaro/changelog.Debian.gz
  /usr/share/zentaro/demo/AUTORUN.DSK /usr/share/zentaro/demo/WALL1.BMP
)
[ -f "$source/resources/ZT.HLP" ] && expect+=(/usr/share/zentaro/ZT.HLP)
# ztexit's error box is a module in the same place relative to bin as in the build tree.
box_module=$(cd "$build" && find lib -name ztexit-box.so 2>/dev/null | head -n1)
[ -x "$build/bin/ztexit" ] && expect+=(/usr/bin/ztexit /usr/share/man/man1/ztexit.1.gz "/usr/$box_module")
[ -x "$build/bin/hlpview" ] && expect+=(/usr/bin/hlpview /usr/share/man/man1/hlpview.1.gz)
[ -x "$build/bin/quorvant" ] && expect+=(/usr/bin/quorvant /usr/share/man/man1/quorvant.1.gz
  /usr/share/applications/quorvant.desktop /usr/share/icons/hicolor/48x48/apps/quorvant.png)
for f in "${expect[@]}"; do
  grep -qxF "$f" "$work/files" || { cat "$work/files"; fail "the package does not hold $f"; }
done
if grep -v -e '^/$' -e '^/usr/' -e '^/usr$' "$work/files" || grep -q '^/usr/local' "$work/files"; then
  fail "the package holds files outside /usr or in /usr/local"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/zentaro
head -n1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  || fail "the copyright file is not in the machine-readable format"
grep -q '^Files: \*$' "$doc/copyright" && grep -q '^License: ' "$doc/copyright" \
  || fail "the copyright file names no licence for all files"
version=$(dpkg-deb -f "$deb" Version)
zcat "$doc/changelog.Debian.gz" | head -n1 | grep -qF "zentaro ($version) " \
  || fail "changelog.Debian.gz does not begin with version $version"
# Every program and private module stripped of its symbol table and debug sections.
for program in "$root"/usr/bin/* ${box_module:+"$root/usr/$box_module"}; do
  [ -e "$program" ] || continue
  head -c4 "$program" | grep -q ELF || continue
  sections=$(readelf -SW "$program")
  if grep -qE ' \.(symtab|debug_[a-z]+) ' <<<"$sections"; then fail "$(basename "$program") is not stripped"; fi
done
# Every manual page compressed, and one for each program.
pages=$root/usr/share/man/man1
uncompressed=$(find "$root/usr/share/man" -type f ! -name '*.gz')
[ -z "$uncompressed" ] || fail "manual pages not compressed: $uncompressed"
for program in "$root"/usr/bin/*; do
  [ -e "$pages/$(basename "$program").1.gz" ] || fail "no manual page for $(basename "$program")"
done
for page in "$pages"/*.gz; do
  gzip -t "$page" || fail "$page is not a gzip file"
done

# --- lintian -----------------------------------------------------------------------------------
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 \
  || { grep -v '^N:' "$work/lintian.log"; fail "lintian reports errors or warnings"; }
echo "lintian (information only):"
grep -E '^[IPX]:' "$work/lintian.log" | sed 's/^/  /' || echo "  nothing"

# --- the launcher, from the unpacked package ----------------------------------------------------
. "$(dirname "$0")/x11.sh"
start_xvfb
run_env=(env -i DISPLAY="$DISPLAY" PATH="/usr/bin:/bin" LANG=C.UTF-8 SDL_AUDIODRIVER=dummy
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}")
# The zt that the launcher started (it becomes zt), once its desktop is up.
await_zt() {
  wait_for_window Zentaro || { cat "$work/zt.log" >&2; fail "no window \"Zentaro\" after $1"; }
  [ "$(readlink "/proc/$zt/exe")" = "$root/usr/bin/zt" ] || fail "$1 did not start the package's zt"
}
stop_zt() {
  kill "$zt" 2>/dev/null || true
  wait "$zt" 2>/dev/null || true
  for _ in $(seq 50); do [ -z "$(windows_named Zentaro)" ] && break; sleep 0.1; done
}

# A theme in a folder with a blank in its name, opened as a file manager does (the entry's
# Exec=zentaro %f) from another folder; its wallpaper is named relative to its own folder.
themes="$work/Meine Themen"
elsewhere="$work/elsewhere"
mkdir -p "$themes" "$elsewhere" "$work/home"
cp "$root/usr/share/zentaro/demo/WALL2.BMP" "$themes/"
printf 'Eigenes\r\nWALL2.BMP\r\n\r\n\r\n%s\r\n' 32896 >"$themes/EIGEN.DSK"
for _ in $(seq 20); do printf '0,0,0,0,,\r\n' >>"$themes/EIGEN.DSK"; done
grep -q '^Exec=zentaro %f$' "$root/usr/share/applications/zt.desktop" || fail "the entry does not start zentaro %f"
(cd "$elsewhere" && exec "${run_env[@]}" HOME="$work/home" "$root/usr/bin/zentaro" "$themes/EIGEN.DSK") >"$work/zt.log" 2>&1 &
zt=$!
pids+=("$zt")
await_zt "opening $themes/EIGEN.DSK"
[ "$(readlink "/proc/$zt/cwd")" = "$themes" ] || fail "zt does not run in the theme's folder"
expect_theme_shown "$themes/EIGEN.DSK"
stop_zt

# The first start from the menu, in a home folder without AUTORUN.DSK: the user's own copy of
# the demo is made and shown.
home="$work/fresh-home"
mkdir -p "$home"
(cd "$home" && exec "${run_env[@]}" HOME="$home" "$root/usr/bin/zentaro") >"$work/zt.log" 2>&1 &
zt=$!
pids+=("$zt")
await_zt "the first start"
demo="$home/.local/share/zentaro/demo"
[ "$(readlink "/proc/$zt/cwd")" = "$demo" ] || fail "the first start does not run zt in $demo"
for f in "$root/usr/share/zentaro/demo/"*; do
  cmp -s "$f" "$demo/$(basename "$f")" || fail "the demo copy lacks $(basename "$f")"
done
expect_theme_shown "$demo/AUTORUN.DSK"
stop_zt

echo "package: fine ($(basename "$deb"))"
echo "Depends: $depends"
