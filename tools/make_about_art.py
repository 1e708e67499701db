#!/usr/bin/env python3
"""Draws the about box's artwork ABOUT.BMP (24-bit) with ImageMagick's convert. Run once; the
result is committed under resources/."""
import pathlib
import subprocess

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "ABOUT.BMP"
subprocess.run([
    "convert", "-size", "277x257", "gradient:#0b1f4a-#3a78c2",
    "-fill", "#f6d55c", "-draw", "circle 200,70 228,70",
    "-fill", "#1f5a2c", "-draw", "ellipse 80,270 170,90 180,360",
    "-fill", "#2f7a3c", "-draw", "ellipse 230,285 150,95 180,360",
    "-fill", "#7a4fb3", "-stroke", "#101010", "-strokewidth", "2",
    "-draw", "roundrectangle 30,150 110,180 8,8",
    "-fill", "#b3584f", "-draw", "roundrectangle 30,190 110,220 8,8",
    "-type", "TrueColor", f"BMP3:{OUT}"], check=True)
