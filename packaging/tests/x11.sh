# shellcheck shell=bash
# Sourced by the packaging checks: an Xvfb of their own and a look at what zt shows on it.
# Needs `work` (a temporary folder), `pids` (an array of processes to end) and `fail`.

# Starts an Xvfb on a display number of our own, away from :0 and from the numbers other tests
# start at, and exports DISPLAY.
start_xvfb() {
  local n xvfb=""
  for n in $(seq $((300 + $$ % 300)) 999); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # -noreset: a server that resets when its last client leaves refuses the next one meanwhile.
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    # The display is ours when the server's lock file names our Xvfb (another test may have
    # taken the number a moment before us) and it answers.
    ours() { [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$xvfb" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; }
    for _ in $(seq 100); do
      ours && break
      [ -d "/proc/$xvfb" ] && [ "$(awk '{print $3}' "/proc/$xvfb/stat" 2>/dev/null)" != Z ] || break
      sleep 0.1
    done
    if ours; then
      pids+=("$xvfb")
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  done
  fail "Xvfb did not start"
}

# Visible windows named exactly $1.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
wait_for_window() {
  for _ in $(seq 300); do
    [ -n "$(windows_named "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

# "r,g,b" of the pixel (x, y) of a picture file.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:; }

# The screen shows the theme $1 as a completed load does: its colour right up to the corners (so
# the menu bar is hidden) and its wallpaper, named relative to the theme's folder, centred; and
# no error box beside the desktop. The screenshot stays in $work/shot.png.
expect_theme_shown() {
  local theme=$1 folder colour want got point w h left top wallpaper count
  folder=$(dirname "$theme")
  colour=$(sed -n 5p "$theme" | tr -d '\r ')
  want="$((colour & 255)),$(((colour >> 8) & 255)),$(((colour >> 16) & 255))"
  # A machine busy with builds may take a while to load and paint.
  for _ in $(seq 60); do
    import -window root "$work/shot.png"
    [ "$(pixel "$work/shot.png" 2 2)" = "$want" ] && break
    sleep 0.5
  done
  sleep 0.5 # an error box of a failed step would come up right after
  import -window root "$work/shot.png"
  # An error box of zt is titled "Zentaro" too: one visible window by that name is the desktop.
  count=$(windows_named Zentaro | wc -l)
  [ "$count" = 1 ] || fail "$count visible windows \"Zentaro\" (an error box?) for $theme"
  for point in "2 2" "1020 2" "2 764" "1020 764"; do
    # shellcheck disable=SC2086
    got=$(pixel "$work/shot.png" $point)
    [ "$got" = "$want" ] || fail "pixel ($point) is $got, not the colour $want of $theme"
  done
  wallpaper="$folder/$(sed -n 2p "$theme" | tr -d '\r')"
  read -r w h <<<"$(identify -format "%w %h" "$wallpaper")"
  left=$(((1024 - w) / 2)) top=$(((768 - h) / 2))
  for point in "0 0" "$((w / 2)) $((h / 2))" "$((w - 1)) $((h - 1))" "$((w / 3)) $((2 * h / 3))"; do
    set -- $point
    got=$(pixel "$work/shot.png" $((left + $1)) $((top + $2)))
    want=$(pixel "$wallpaper" "$1" "$2")
    [ "$got" = "$want" ] || fail "wallpaper pixel ($1, $2) of $theme shows as $got, not $want"
  done
}
