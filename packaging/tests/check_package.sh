#!/usr/bin/env bash
# Checks the Debian package that packaging/build-deb.sh built into OUT as Debian checks its own:
# its control fields (only what the programs link is a Depends; what is loaded at run time is
# recommended), what it holds, hardened and stripped programs whose debug symbols are in the
# -dbgsym package, manual pages in English and German, and lintian's verdict (no error, warning
# or pedantic tag, unless the package's overrides give a reason). Then it unpacks the package
# into a scratch root and starts zt there through the launcher of the desktop entry: on a theme
# in another folder (whose wallpaper is named relative to that folder), and with no theme in a
# fresh home folder (the demo shows).
set -euo pipefail
out=${1:?folder with the built packages}
out=$(cd "$out" && pwd)

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

one_deb() {
  local found=("$out"/$1_*.deb)
  [ ${#found[@]} = 1 ] && [ -f "${found[0]}" ] || fail "not one $1_*.deb in $out"
  echo "${found[0]}"
}
deb=$(one_deb zentaro)
dbgsym=$(one_deb zentaro-dbgsym)

# --- the control fields ----------------------------------------------------------------------
[ "$(dpkg-deb -f "$deb" Package)" = zentaro ] || fail "package name is not zentaro"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' <<<"$maintainer" || fail "Maintainer is not \"Name <address>\": $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for need in libqt6widgets6 libx11-6 libxcb1 libstdc++6; do
  grep -qF "$need" <<<"$depends" || fail "Depends lacks \"$need\": $depends"
done
# Music is optional: SDL2_mixer and the soundfont are opened when music plays.
for optional in libsdl2-mixer soundfont openbox x-window-manager; do
  if grep -qF "$optional" <<<"$depends"; then fail "Depends names $optional: $depends"; fi
done
for need in 'libsdl2-mixer-2.0-0' 'timgm6mb-soundfont | fluid-soundfont-gm' 'openbox | x-window-manager'; do
  grep -qF "$need" <<<"$recommends" || fail "Recommends lacks \"$need\": $recommends"
done
twice=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ *([^ ]+).*/\1/' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names $twice more than once: $depends"

# --- the files, under /usr as a package installs them -----------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expect=(
  /usr/bin/zt /usr/bin/zentaro /usr/bin/zentaro-session /usr/bin/ztexit /usr/bin/quorvant /usr/bin/hlpview
  /usr/share/applications/zt.desktop /usr/share/applications/quorvant.desktop
  /usr/share/xsessions/zentaro.desktop /usr/share/mime/packages/zentaro.xml
  /usr/share/icons/hicolor/48x48/apps/zt.png /usr/share/icons/hicolor/48x48/apps/quorvant.png
  /usr/share/doc/zentaro/copyright /usr/share/doc/zentaro/changelog.gz
  /usr/share/lintian/overrides/zentaro
  /usr/share/zentaro/ZT.HLP /usr/share/zentaro/demo/AUTORUN.DSK /usr/share/zentaro/demo/WALL1.BMP
)
for page in zt ztexit zentaro zentaro-session quorvant hlpview; do
  expect+=("/usr/share/man/man1/$page.1.gz")
done
for page in zt ztexit zentaro zentaro-session; do
  expect+=("/usr/share/man/de/man1/$page.1.gz")
done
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
grep -qx 'License: GPL-3+' "$doc/copyright" || fail "the copyright file does not give GPL-3+"
version=$(dpkg-deb -f "$deb" Version)
zcat "$doc/changelog.gz" | sed -n 1p | grep -qF "zentaro ($version) " \
  || fail "changelog.gz does not begin with version $version"

# Every program and private module: stripped, without the compiler's .comment, position
# independent, relocated at once and then read-only (BIND_NOW, RELRO), its stack guarded; its
# debug information in the -dbgsym package under its build ID.
dpkg-deb -c "$dbgsym" | awk '{print $6}' | sed 's|^\./|/|' >"$work/debug-files"
elves=0
while IFS= read -r -d '' program; do
  head -c4 "$program" | grep -q ELF || continue
  elves=$((elves + 1))
  name=${program#"$root"}
  sections=$(readelf -SW "$program")
  if grep -qE ' \.(symtab|debug_[a-z]+|comment) ' <<<"$sections"; then fail "$name is not stripped"; fi
  # (Each readelf's output is read whole: grep -q would stop it midway, which pipefail reports.)
  grep -q 'Type: *DYN' <<<"$(readelf -hW "$program")" || fail "$name is not position independent"
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$(readelf -dW "$program")" || fail "$name is not linked with BIND_NOW"
  grep -q GNU_RELRO <<<"$(readelf -lW "$program")" || fail "$name has no RELRO segment"
  grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms -W "$program")" || fail "$name has no stack protector"
  id=$(readelf -nW "$program" | sed -n 's/.*Build ID: //p')
  grep -qxF "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$work/debug-files" \
    || fail "the -dbgsym package has no debug information for $name"
done < <(find "$root/usr/bin" "$root/usr/lib" -type f -print0 2>/dev/null)
[ "$elves" -ge 5 ] || fail "only $elves programs and modules in the package"
# ztexit uses the system's C++ runtime, so that its security updates reach it.
for library in libstdc++.so.6 libgcc_s.so.1; do
  grep -qF "[$library]" <<<"$(readelf -dW "$root/usr/bin/ztexit")" || fail "ztexit does not load $library"
done
# The checked C library calls, where the compiler could check them.
fortified=$(find "$root/usr/bin" -type f -exec readelf --dyn-syms -W {} \; 2>/dev/null | grep -c '__[a-z_]*_chk@' || true)
[ "$fortified" -gt 0 ] || fail "no program uses the fortified C library functions"

# Manual pages: compressed, the session's page a link to the launcher's, each page renders.
uncompressed=$(find "$root/usr/share/man" -type f ! -name '*.gz')
[ -z "$uncompressed" ] || fail "manual pages not compressed: $uncompressed"
for dir in man1 de/man1; do
  [ "$(readlink "$root/usr/share/man/$dir/zentaro-session.1.gz")" = zentaro.1.gz ] \
    || fail "$dir/zentaro-session.1.gz is not a link to zentaro.1.gz"
done
for program in "$root"/usr/bin/*; do
  [ -e "$root/usr/share/man/man1/$(basename "$program").1.gz" ] || fail "no manual page for $(basename "$program")"
done
grep -q BEZEICHNUNG <<<"$(MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/de/man1/zt.1.gz" 2>/dev/null)" \
  || fail "the German zt(1) is not German"
grep -q '^NAME' <<<"$(MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/man1/zt.1.gz" 2>/dev/null)" \
  || fail "the English zt(1) is not English"

# --- lintian -----------------------------------------------------------------------------------
lintian --pedantic --info --display-info --fail-on error,warning,pedantic "$deb" "$dbgsym" >"$work/lintian.log" 2>&1 \
  || { grep -v '^N:' "$work/lintian.log"; fail "lintian reports errors, warnings or pedantic tags"; }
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

echo "package: fine ($(basename "$deb"), $(basename "$dbgsym"))"
echo "Depends: $depends"
echo "Recommends: $recommends"
