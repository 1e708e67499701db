#!/usr/bin/env python3
"""Draws the demo wallpapers (uncompressed 24-bit BMP) with ImageMagick's convert. Run once; the
results are committed under demo/."""
import pathlib
import subprocess

DEMO = pathlib.Path(__file__).resolve().parent.parent / "demo"
FONT = "DejaVu-Sans-Bold"


def button(x, y, w, h, colour, label):
    return ["-fill", colour, "-stroke", "#202020", "-strokewidth", "2",
            "-draw", f"roundrectangle {x},{y},{x + w},{y + h},12,12",
            "-stroke", "none", "-fill", "white", "-pointsize", "20",
            "-annotate", f"+{x + 16}+{y + h // 2 + 7}", label]


def draw(name, size, gradient, title, buttons, extra=()):
    args = ["convert", "-size", size, f"gradient:{gradient}", *extra,
            "-font", FONT, "-fill", "white", "-pointsize", "36", "-annotate", "+32+60", title]
    for b in buttons:
        args += button(*b)
    args += ["-type", "TrueColor", f"BMP3:{DEMO / name}"]
    subprocess.run(args, check=True)


draw("WALL1.BMP", "640x400", "#1d3d6e-#6fa8dc", "Zentaro",
     [(40, 130, 200, 50, "#7a4fb3", "Tagebuch"), (40, 200, 200, 50, "#b3584f", "Zweites Thema"),
      (40, 270, 200, 50, "#4f4fb3", "Beenden")],
     ["-fill", "#f6d55c", "-draw", "circle 520,90 560,90",
      "-fill", "#2e6b3a", "-draw", "ellipse 420,430 300,120 180,360"])
draw("WALL2.BMP", "480x320", "#5c1d6e-#dc6fa8", "Zweites Thema",
     [(30, 110, 220, 50, "#1d6e5c", "Zurück"), (30, 180, 220, 50, "#4f4fb3", "Tagebuch")])
