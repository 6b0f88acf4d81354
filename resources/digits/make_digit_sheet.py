#!/usr/bin/env python3
"""Writes a seven-segment glyph sheet for the sky plot's labels.

usage: make_digit_sheet.py OUTPUT.png RRGGBB

The sheet is one row of 27 cells of 6 x 12 pixels in the order
"1234567890$°.-km COUNT:EWS" plus one empty cell; glyphs are drawn in the
given colour on a transparent background.
"""
import struct
import sys
import zlib

W, H, CELLS = 6, 12, 27

# Segments on a 5 x 11 grid: a top, b upper right, c lower right, d bottom,
# e lower left, f upper left, g middle.
SEGMENTS = {
    'a': [(x, 0) for x in range(1, 4)],
    'b': [(4, y) for y in range(1, 5)],
    'c': [(4, y) for y in range(6, 10)],
    'd': [(x, 10) for x in range(1, 4)],
    'e': [(0, y) for y in range(6, 10)],
    'f': [(0, y) for y in range(1, 5)],
    'g': [(x, 5) for x in range(1, 4)],
}


def seg(names):
    return {p for n in names for p in SEGMENTS[n]}


def bitmap(rows):
    return {(x, y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == '#'}


GLYPHS = {
    '1': seg('bc'), '2': seg('abged'), '3': seg('abgcd'), '4': seg('fgbc'), '5': seg('afgcd'),
    '6': seg('afgedc'), '7': seg('abc'), '8': seg('abcdefg'), '9': seg('abcdfg'),
    '0': seg('abcdef'),
    '$': seg('afgcd') | {(2, y) for y in range(0, 11)},
    '°': bitmap([".##..", "#..#.", "#..#.", ".##.."]),
    '.': {(2, 10)},
    '-': seg('g'),
    'k': bitmap(["#....", "#....", "#....", "#....", "#..#.", "#.#..", "##...", "#.#..",
                 "#..#.", "#...#", "#...#"]),
    'm': bitmap(["", "", "", "", "", "####.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#"]),
    ' ': set(),
    'C': seg('afed'), 'O': seg('abcdef'), 'U': seg('bcdef'), 'N': seg('abcef'),
    'T': {(x, 0) for x in range(5)} | {(2, y) for y in range(1, 11)},
    ':': {(2, 3), (2, 7)},
    'E': seg('afged'),
    'W': seg('bcdef') | {(2, y) for y in range(6, 10)},
    'S': seg('afgcd'),
}
ORDER = "1234567890$°.-km COUNT:EWS"


def png(width, height, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    raw = b''.join(b'\x00' + bytes(pixels[y * width * 4:(y + 1) * width * 4])
                   for y in range(height))
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    out, colour = sys.argv[1], sys.argv[2]
    r, g, b = (int(colour[i:i + 2], 16) for i in (0, 2, 4))
    width = W * CELLS
    pixels = bytearray(width * H * 4)
    for cell, ch in enumerate(ORDER):
        for x, y in GLYPHS[ch]:
            i = (y * width + cell * W + x) * 4
            pixels[i:i + 4] = bytes((r, g, b, 255))
    with open(out, 'wb') as f:
        f.write(png(width, H, pixels))


if __name__ == '__main__':
    main()
