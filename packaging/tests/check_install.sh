#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR with the prefix /usr/local, checks that the files
# are where a Linux system looks for them and that install_manifest.txt lists exactly what was
# installed, runs the installed X session script (zt in a home folder holding the demo theme) on
# an Xvfb of its own and looks at the screen, checks that the help file is where the help engine
# finds it (and, when the help viewer is installed, that F1 brings it up on that file), and
# finally undoes the install by deleting what the manifest lists.
set -euo pipefail
build=${1:?build folder}
source=${2:?source folder}
build=$(cd "$build" && pwd)

work=$(mktemp -d)
root="$work/root"
prefix=/usr/local
inst="$root$prefix"
manifest="$build/install_manifest.txt"
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # The test must not take away the manifest of a real install made from this build.
  if [ -f "$work/manifest.saved" ]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap cleanup EXIT
[ -f "$manifest" ] && cp "$manifest" "$work/manifest.saved"

fail() { echo "FAIL: $*" >&2; exit 1; }

# --- install -------------------------------------------------------------------------------
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >"$work/install.log" \
  || { cat "$work/install.log"; fail "cmake --install failed"; }

expect=(
  bin/zt bin/zentaro bin/zentaro-session
  share/applications/zt.desktop share/xsessions/zentaro.desktop share/mime/packages/zentaro.xml
  share/man/man1/zt.1 share/man/man1/zentaro.1 share/man/man1/zentaro-session.1
  share/man/de/man1/zt.1 share/man/de/man1/zentaro.1 share/man/de/man1/zentaro-session.1
  share/zentaro/demo/AUTORUN.DSK share/zentaro/demo/ZWEI.DSK
  share/zentaro/demo/WALL1.BMP share/zentaro/demo/WALL2.BMP
)
for size in 16 22 24 32 48 64 128 256; do
  expect+=("share/icons/hicolor/${size}x${size}/apps/zt.png")
done
# The other programs and the help file come with their own developers' work; each one that
# this build has must be installed with its page (and the diary with its entry and icon).
[ -f "$source/resources/ZT.HLP" ] && expect+=(share/zentaro/ZT.HLP)
# ztexit's error box is a module in the same place relative to bin as in the build tree.
box_module=$(cd "$build" && find lib -name ztexit-box.so 2>/dev/null | head -n1)
[ -x "$build/bin/ztexit" ] && expect+=(bin/ztexit share/man/man1/ztexit.1 share/man/de/man1/ztexit.1 "$box_module")
[ -x "$build/bin/hlpview" ] && expect+=(bin/hlpview share/man/man1/hlpview.1)
if [ -x "$build/bin/quorvant" ]; then
  expect+=(bin/quorvant share/man/man1/quorvant.1 share/applications/quorvant.desktop
    share/icons/hicolor/48x48/apps/quorvant.png share/icons/hicolor/256x256/apps/quorvant.png)
fi
for f in "${expect[@]}"; do
  [ -f "$inst/$f" ] || fail "not installed: $prefix/$f"
done
for f in bin/zt bin/zentaro bin/zentaro-session; do
  [ -x "$inst/$f" ] || fail "not executable: $prefix/$f"
done
# man finds each page where it was installed: the session's page leads to the launcher's, and
# the German pages are the translations.
man_page() { MANPATH="$inst/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 "$@" 2>/dev/null; }
man_page zentaro-session | grep -q 'start zt from the menu' || fail "man zentaro-session does not show the launcher's page"
man_page -L de zentaro-session | grep -q 'BEZEICHNUNG' || fail "man -L de zentaro-session does not show the German page"
man_page -L de zt | grep -q 'BEZEICHNUNG' || fail "man -L de zt does not show the German page"
man_page zt | grep -q '^NAME' || fail "man zt does not show the English page"
# Nothing outside the prefix.
outside=$(find "$root" -mindepth 1 -not -path "$root/usr" -not -path "$root/usr/local" -not -path "$inst/*" -print)
[ -z "$outside" ] || fail "installed outside $prefix: $outside"

# The manifest lists exactly the installed files, by the paths they have once DESTDIR is
# taken away.
[ -f "$manifest" ] || fail "no install_manifest.txt"
sed "s|^|$root|" "$manifest" | sort -u >"$work/listed"
find "$root" \( -type f -o -type l \) -print | sort >"$work/present"
if ! diff -u "$work/present" "$work/listed" >"$work/manifest.diff"; then
  cat "$work/manifest.diff" >&2
  fail "install_manifest.txt does not list exactly the installed files"
fi

# --- the installed desktop under its own X server -------------------------------------------
. "$(dirname "$0")/x11.sh"
start_xvfb

home="$work/home"
mkdir -p "$home"
cp "$inst/share/zentaro/demo/"* "$home/"
# Only the installed programs are to be found, not those of a development tree.
env -i HOME="$home" DISPLAY="$DISPLAY" PATH="/usr/bin:/bin" LANG=C.UTF-8 \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
  SDL_AUDIODRIVER=dummy \
  "$inst/bin/zentaro-session" >"$work/session.log" 2>&1 &
session=$!
pids+=($session)

wait_for_window Zentaro || { cat "$work/session.log" >&2; fail "no window \"Zentaro\" from the session"; }
# The session is zt itself, started in the home folder.
[ "$(readlink "/proc/$session/exe")" = "$inst/bin/zt" ] || fail "the session process is not the installed zt"
[ "$(readlink "/proc/$session/cwd")" = "$home" ] || fail "zt does not run in the home folder"
# Beside it the system's window manager, where there is one.
if command -v x-window-manager >/dev/null; then
  wm=$(pgrep -P "$session" | head -n1 || true)
  [ -n "$wm" ] || fail "the session runs no window manager beside zt: $(cat "$work/session.log")"
  pids+=($wm)
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "the window manager does not manage the display"
fi

# The demo theme, painted completely: its colour up to the corners, its wallpaper centred.
expect_theme_shown "$home/AUTORUN.DSK"

# --- the session ends when zt ends ------------------------------------------------------------
# The session process is zt itself (checked above), so it ends when zt does; with ztexit
# installed the test closes it as a hotfield would, through the caption, and wants code 0.
if [ -x "$inst/bin/ztexit" ]; then
  env -i DISPLAY="$DISPLAY" PATH="/usr/bin:/bin" "$inst/bin/ztexit" || fail "ztexit did not end with 0"
  for _ in $(seq 100); do kill -0 "$session" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$session" 2>/dev/null; then fail "the session did not end on ztexit"; fi
  code=0
  wait "$session" || code=$?
  [ "$code" = 0 ] || { cat "$work/session.log" >&2; fail "zt ended with code $code"; }
  # With no desktop left, the installed ztexit finds its error box's module where it was
  # installed, shows the box and ends with 0 once it is dismissed.
  env -i DISPLAY="$DISPLAY" PATH="/usr/bin:/bin" LANG=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$inst/bin/ztexit" >"$work/ztexit.log" 2>&1 &
  ztexit=$!
  pids+=($ztexit)
  wait_for_window Fehler || { cat "$work/ztexit.log" >&2; fail "the installed ztexit shows no error box"; }
  xdotool windowfocus --sync "$(windows_named Fehler | head -n1)" key Return
  code=0
  wait "$ztexit" || code=$?
  [ "$code" = 0 ] || fail "ztexit ended with code $code after its box: $(cat "$work/ztexit.log")"
else
  kill "$session"
  wait "$session" 2>/dev/null || true
fi

# --- the help file, where the help engine looks for it ----------------------------------------
if [ -f "$source/resources/ZT.HLP" ]; then
  cmp -s "$source/resources/ZT.HLP" "$inst/share/zentaro/ZT.HLP" || fail "ZT.HLP not installed in share/zentaro"
  # Neither beside the program nor in the current folder: only the data folder has it.
  [ ! -e "$inst/bin/ZT.HLP" ] || fail "ZT.HLP lies beside the program"
fi
# F1 is checked once zt calls the help engine: its client names the viewer's command channel
# "zt-hlpview-...", a text (UTF-16, as Qt keeps string literals) that is in zt only when the
# engine is linked in.
calls_help_engine() { LC_ALL=C grep -qaP 'z\x00t\x00-\x00h\x00l\x00p\x00v\x00i\x00e\x00w\x00-\x00' "$1"; }
if [ -x "$inst/bin/hlpview" ] && [ -f "$inst/share/zentaro/ZT.HLP" ] && calls_help_engine "$inst/bin/zt"; then
  # In a folder without AUTORUN.DSK zt keeps its menu bar, so F1 works. The session's zt has
  # ended, so this one alone takes the keys.
  mkdir -p "$work/empty"
  (cd "$work/empty" && exec env -i HOME="$home" DISPLAY="$DISPLAY" PATH="/usr/bin:/bin" LANG=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    SDL_AUDIODRIVER=dummy "$inst/bin/zt") >"$work/zt2.log" 2>&1 &
  zt2=$!
  pids+=($zt2)
  desktop=""
  for _ in $(seq 300); do
    desktop=$(xdotool search --onlyvisible --pid "$zt2" --name '^Zentaro$' 2>/dev/null | head -n1 || true)
    [ -n "$desktop" ] && break
    sleep 0.1
  done
  [ -n "$desktop" ] || fail "zt in a folder without a theme shows no window: $(cat "$work/zt2.log")"
  # A key pressed while zt is still starting may go nowhere, so press again if nothing comes.
  viewer="" shown=""
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$desktop" key F1
    for _ in $(seq 100); do
      viewer=$(pgrep -n -f "^$inst/bin/hlpview" || true)
      [ -n "$viewer" ] && shown=$(xdotool search --onlyvisible --pid "$viewer" 2>/dev/null || true)
      [ -n "$shown" ] && break 2
      sleep 0.1
    done
  done
  [ -n "$viewer" ] && pids+=($viewer)
  [ -n "$shown" ] || fail "F1 did not bring up the installed hlpview"
  tr '\0' '\n' <"/proc/$viewer/cmdline" | grep -qx "$inst/share/zentaro/ZT.HLP" \
    || fail "hlpview was not given $prefix/share/zentaro/ZT.HLP: $(tr '\0' ' ' <"/proc/$viewer/cmdline")"
  sleep 1
  [ -z "$(windows_named Fehler)" ] || fail "an error box \"Fehler\" came up with the help viewer"
  kill "$viewer" "$zt2" 2>/dev/null || true
fi

# --- deleting what the manifest lists undoes the install ------------------------------------
sed "s|^|$root|" "$manifest" | xargs -d '\n' rm -f
left_over=$(find "$root" \( -type f -o -type l \) -print)
[ -z "$left_over" ] || fail "left after deleting the manifest's files: $left_over"

echo "install: fine"
