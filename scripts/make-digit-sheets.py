#!/usr/bin/env python3
"""Draws the sky plot's seven-segment glyph sheets.

Usage: make-digit-sheets.py OUTDIR
Writes digital7x.png (black glyphs on #ECF0F1, light theme) and
digital7xd.png (#ECF0F1 glyphs on #535353, dark theme): 27 cells of 6 x 12
pixels in one row, in the order of GLYPHS; the 27th cell stays empty."""
import os
import struct
import sys
import zlib

GLYPHS = "1234567890$\u00b0.-km COUNT:EWS"
W, H = 6, 12

# Segment strokes in a 6 x 12 cell: columns 0 and 4 are the verticals,
# rows 1, 6 and 11 the horizontals; column 5 is the gap to the next glyph.
SEGMENTS = {
    "a": [(x, 1) for x in range(1, 4)],
    "b": [(4, y) for y in range(2, 6)],
    "c": [(4, y) for y in range(7, 11)],
    "d": [(x, 11) for x in range(1, 4)],
    "e": [(0, y) for y in range(7, 11)],
    "f": [(0, y) for y in range(2, 6)],
    "g": [(x, 6) for x in range(1, 4)],
}
SEVEN = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
    "-": "g", "C": "adef", "O": "abcdef", "U": "bcdef", "E": "adefg",
    "S": "afgcd",
}
# Glyphs a seven-segment display cannot show, as 5-wide bitmaps.
BITMAPS = {
    "$": [".....", "..#..", ".###.", "#....", "#....", ".#...",
          "..##.", "....#", "....#", ".###.", "..#..", "....."],
    "\u00b0": [".....", ".###.", ".#.#.", ".###.", ".....", ".....",
               ".....", ".....", ".....", ".....", ".....", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".....",
          ".....", ".....", ".....", ".....", "..#..", "....."],
    ":": [".....", ".....", ".....", "..#..", ".....", ".....",
          ".....", ".....", "..#..", ".....", ".....", "....."],
    "k": [".....", "#....", "#....", "#....", "#...#", "#..#.",
          "###..", "#..#.", "#...#", "#...#", "#...#", "....."],
    "m": [".....", ".....", ".....", ".....", ".....", ".#.#.",
          "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "....."],
    "N": [".....", "#...#", "##..#", "##..#", "#.#.#", "#.#.#",
          "#.#.#", "#.#.#", "#..##", "#..##", "#...#", "....."],
    "T": [".....", "#####", "..#..", "..#..", "..#..", "..#..",
          "..#..", "..#..", "..#..", "..#..", "..#..", "....."],
    "W": [".....", "#...#", "#...#", "#...#", "#...#", "#...#",
          "#.#.#", "#.#.#", "#.#.#", "#.#.#", ".#.#.", "....."],
    " ": ["....."] * 12,
}


def glyph_pixels(ch):
    if ch in SEVEN:
        return {p for s in SEVEN[ch] for p in SEGMENTS[s]}
    rows = BITMAPS[ch]
    return {(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == "#"}


def png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def sheet(path, ink, paper):
    width, height = W * 27, H
    pixels = [[paper] * width for _ in range(height)]
    for i, ch in enumerate(GLYPHS):
        for x, y in glyph_pixels(ch):
            pixels[y][i * W + x] = ink
    png(path, width, height, pixels)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sheet(os.path.join(out, "digital7x.png"), (0, 0, 0), (0xEC, 0xF0, 0xF1))
    sheet(os.path.join(out, "digital7xd.png"), (0xEC, 0xF0, 0xF1), (0x53, 0x53, 0x53))


if __name__ == "__main__":
    main()
