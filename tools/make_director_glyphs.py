#!/usr/bin/env python3
"""Writes the button pictures of the director dialog: 16 x 16 pixels, 16 colours, drawn from
the character maps below. The bottom-left pixel's colour (here always '.', olive) is the colour
the dialog shows as transparent. Run once; the results are committed under resources/director/."""
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "director"

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# map characters to palette entries
INK = {".": 3, "k": 0, "r": 9, "R": 1, "g": 2, "G": 10, "b": 12, "B": 4, "y": 11, "w": 15,
       "s": 8, "d": 7, "c": 14, "m": 13}

GLYPHS = {
    "new": [
        "................",
        ".kk.kk.kk.kk....",
        ".k..........k...",
        "............k...",
        ".k..............",
        ".k..........k...",
        "............k...",
        ".k...........GG.",
        ".k...........GG.",
        "............GGGG",
        ".k..........GGGG",
        ".k...........GG.",
        "..kk.kk.kk...GG.",
        "................",
        "................",
        "................",
    ],
    "delete": [
        "................",
        ".kkkkkkkkkkkk...",
        ".k..........k...",
        ".k..........k...",
        ".k..........k...",
        ".k..........k...",
        ".k.......r...r..",
        ".k.......rr.rr..",
        ".k........rrr...",
        ".k........rrr...",
        ".kkkkkkkkrr.rr..",
        ".........r...r..",
        "................",
        "................",
        "................",
        "................",
    ],
    "music": [
        "................",
        "........kkkkkkk.",
        "........kkkkkkk.",
        "........k.....k.",
        "........k.....k.",
        "........k.....k.",
        "........k.....k.",
        "........k.....k.",
        "........k.....k.",
        "........k..kkkk.",
        "........k.kkkkk.",
        "....kkkkk.kkkkk.",
        "...kkkkkk..kkk..",
        "...kkkkkk.......",
        "....kkkk........",
        "................",
    ],
    "picture": [
        "................",
        "kkkkkkkkkkkkkkkk",
        "kccccccccccccyyk",
        "kccccccccccccyyk",
        "kcccccccccccccck",
        "kcccccwwwcccccck",
        "kcccwwwwwwccccck",
        "kccccccccccgccck",
        "kcccccccccgggcck",
        "kcccgcccgggggggk",
        "kccgggcggggggggk",
        "kcgggggggggggggk",
        "kggggggggggggggk",
        "kkkkkkkkkkkkkkkk",
        "................",
        "................",
    ],
    "colour": [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".krrrkyyyykbbbk.",
        ".krrrkyyyykbbbk.",
        ".krrrkyyyykbbbk.",
        ".kkkkkkkkkkkkkk.",
        ".kGGGkcccckmmmk.",
        ".kGGGkcccckmmmk.",
        ".kGGGkcccckmmmk.",
        ".kkkkkkkkkkkkkk.",
        ".kwwwkssssdkkkk.",
        ".kwwwkssssdkkkk.",
        ".kwwwkssssdkkkk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    ],
    "password": [
        "................",
        "....kkkk........",
        "...kyyyyk.......",
        "..kyykkyyk......",
        "..kyk..kyk......",
        "..kyk..kyk......",
        "..kyykkyyk......",
        "...kyyyyk.......",
        "....kyyk........",
        "....kyyk........",
        "....kyyyk.......",
        "....kyyk........",
        "....kyyyyk......",
        "....kyyk........",
        "....kkkk........",
        "................",
    ],
    "leave": [
        "................",
        "..kkkkkkkkk.....",
        "..kRRRRRRRk.....",
        "..kRRRRRRRk.....",
        "..kRRRRRRRk..G..",
        "..kRRRRRRRk..GG.",
        "..kRRRRRyRkGGGGG",
        "..kRRRRRyRkGGGGG",
        "..kRRRRRRRk..GG.",
        "..kRRRRRRRk..G..",
        "..kRRRRRRRk.....",
        "..kRRRRRRRk.....",
        "..kkkkkkkkk.....",
        "................",
        "................",
        "................",
    ],
    "save": [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kBkwwwwwwwwkBk.",
        ".kBkwwwwwwwwkBk.",
        ".kBkwwwwwwwwkBk.",
        ".kBkwwwwwwwwkBk.",
        ".kBBkkkkkkkkBBk.",
        ".kBBBBBBBBBBBBk.",
        ".kBBkkkkkkkkBBk.",
        ".kBBkssskBBkBBk.",
        ".kBBkssskBBkBBk.",
        ".kBBkssskBBkBBk.",
        "..kkkkkkkkkkkkk.",
        "................",
        "................",
        "................",
    ],
    "help": [
        "................",
        ".....kkkkkk.....",
        "....kBBBBBBk....",
        "...kBBkkkkBBk...",
        "...kBBk..kBBk...",
        "....kk..kBBk....",
        ".......kBBk.....",
        "......kBBk......",
        "......kBBk......",
        "......kkkk......",
        "................",
        "......kkkk......",
        "......kBBk......",
        "......kkkk......",
        "................",
        "................",
    ],
}


def disabled(rows):
    """The disabled look: every drawn pixel grey, with a white shadow down and to the right."""
    out = [list("." * 16) for _ in range(16)]
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != "." and y + 1 < 16 and x + 1 < 16:
                out[y + 1][x + 1] = "w"
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != ".":
                out[y][x] = "d"
    return ["".join(r) for r in out]


def write_bmp(path, rows):
    w, h = 16, 16
    assert len(rows) == h and all(len(r) == w for r in rows), path
    row_bytes = (w * 4 + 31) // 32 * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for x in range(0, w, 2):
            line.append(INK[row[x]] << 4 | INK[row[x + 1]])
        data += line.ljust(row_bytes, b"\0")
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    path.write_bytes(header + info + pal + data)


OUT.mkdir(parents=True, exist_ok=True)
for name, rows in GLYPHS.items():
    write_bmp(OUT / f"{name}.bmp", rows)
write_bmp(OUT / "password_disabled.bmp", disabled(GLYPHS["password"]))
