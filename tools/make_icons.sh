#!/usr/bin/env bash
# Draws the application icons of zt and quorvant with ImageMagick into packaging/icons/, one PNG
# per size of the freedesktop icon theme. Run by hand; the PNGs are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/packaging/icons"
mkdir -p "$out"
sizes=(16 22 24 32 48 64 128 256)
# No time stamps in the files, so that drawing again gives the same bytes.
plain=(-depth 8 -strip -define png:exclude-chunks=date,time)

# zt: a framed landscape picture on the desktop's dark blue, with two hotfields marked on it.
convert -size 256x256 xc:none \
  -fill '#1d3d6e' -stroke '#0e1f38' -strokewidth 6 -draw 'roundrectangle 8,8 248,248 28,28' \
  -fill '#f2f2f2' -stroke none -draw 'rectangle 36,52 220,196' \
  -fill '#7ec8f0' -draw 'rectangle 46,62 210,150' \
  -fill '#ffd23c' -draw 'circle 170,92 170,112' \
  -fill '#3f9b3a' -draw 'polygon 46,186 46,140 96,104 140,146 176,124 210,150 210,186' \
  -fill none -stroke '#ffd23c' -strokewidth 6 -draw 'rectangle 62,156 110,180' \
  -draw 'rectangle 134,156 194,180' \
  "${plain[@]}" "$out/zt-256.png"

# quorvant: a control panel, a column of coloured buttons beside a page of the log.
convert -size 256x256 xc:none \
  -fill '#2b2b33' -stroke '#111116' -strokewidth 6 -draw 'roundrectangle 8,8 248,248 28,28' \
  -stroke none \
  -fill '#f39c12' -draw 'roundrectangle 30,36 92,84 10,10' \
  -fill '#1abc9c' -draw 'roundrectangle 30,100 92,148 10,10' \
  -fill '#9b59b6' -draw 'roundrectangle 30,164 92,220 10,10' \
  -fill '#f6f1dc' -draw 'rectangle 112,36 226,220' \
  -fill none -stroke '#5a6b8c' -strokewidth 8 \
  -draw 'line 126,70 212,70' -draw 'line 126,106 212,106' -draw 'line 126,142 196,142' \
  -draw 'line 126,178 212,178' \
  "${plain[@]}" "$out/quorvant-256.png"

for name in zt quorvant; do
  for size in "${sizes[@]}"; do
    [ "$size" = 256 ] && continue
    convert "$out/$name-256.png" -filter Lanczos -resize "${size}x${size}" "${plain[@]}" \
      "$out/$name-$size.png"
  done
done
