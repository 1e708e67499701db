#!/usr/bin/env python3
"""Writes the dialog background texture BITMAP_1: 100 x 100 pixels, 16 colours (4 bits per
pixel), light grey speckled with single white pixels. Run once; the result is committed."""
import pathlib
import random
import struct

W = H = 100
OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "BITMAP_1.BMP"

palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
GREY, WHITE = 8, 15

rng = random.Random(1)
pixels = [[GREY] * W for _ in range(H)]
placed = 0
while placed < 260:
    x, y = rng.randrange(W), rng.randrange(H)
    # single pixels: no white neighbour in the 8 around it (wrapping, so tiles join seamlessly)
    if all(pixels[(y + dy) % H][(x + dx) % W] == GREY for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
        pixels[y][x] = WHITE
        placed += 1

row_bytes = (W * 4 + 31) // 32 * 4
data = bytearray()
for y in reversed(range(H)):
    row = bytearray()
    for x in range(0, W, 2):
        row.append(pixels[y][x] << 4 | (pixels[y][x + 1] if x + 1 < W else 0))
    data += row.ljust(row_bytes, b"\0")
pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
offset = 14 + 40 + len(pal)
header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(data), 2835, 2835, 16, 16)
OUT.write_bytes(header + info + pal + data)
