#!/usr/bin/env python3
"""Copies a font file and names the copy as a given cut of its family.

Usage: mark-font-style.py SOURCE TARGET FAMILY regular|bold

Debian's Courier Prime files all call themselves "Courier Prime Regular",
style "Light", weight 300, the bold file as much as the regular one. The font
database then holds both as one style, and whichever was registered last
draws every normal-weight text of the family: once a view registers the pair
again, the whole interface turns bold. The copy gets the style name, weight
class and style bits of its real cut in its name, OS/2 and head tables."""
import struct
import sys

CUTS = {
    # style name, OS/2 weight class, OS/2 fsSelection bit, head macStyle bits
    "regular": ("Regular", 400, 0x40, 0),
    "bold": ("Bold", 700, 0x20, 1),
}


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def encode(platform, text):
    # Unicode and Windows names are UTF-16BE, Macintosh names 8-bit.
    return text.encode("utf-16-be") if platform in (0, 3) else text.encode("latin-1")


def rename(table, family, style):
    names = {2: style, 17: style, 4: family + " " + style,
             6: family.replace(" ", "") + "-" + style}
    _, count, storage_at = struct.unpack(">HHH", table[:6])
    records, storage = [], b""
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(
            ">6H", table[6 + 12 * i:18 + 12 * i])
        if name_id in names:
            text = encode(platform, names[name_id])
        else:
            text = table[storage_at + offset:storage_at + offset + length]
        records.append(struct.pack(">6H", platform, encoding, language, name_id, len(text),
                                   len(storage)))
        storage += text
    return struct.pack(">HHH", 0, count, 6 + 12 * count) + b"".join(records) + storage


def main(source, target, family, cut):
    style, weight, selection_bit, mac_style = CUTS[cut]
    font = open(source, "rb").read()
    count = struct.unpack(">H", font[4:6])[0]
    directory = [struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i]) for i in range(count)]
    tables = {tag: bytearray(font[offset:offset + length]) for tag, _, offset, length in directory}
    tables[b"name"] = bytearray(rename(bytes(tables[b"name"]), family, style))
    os2 = tables[b"OS/2"]
    struct.pack_into(">H", os2, 4, weight)
    selection = struct.unpack_from(">H", os2, 62)[0] & ~0x61  # italic, bold, regular
    struct.pack_into(">H", os2, 62, selection | selection_bit)
    head = tables[b"head"]
    struct.pack_into(">H", head, 44, (struct.unpack_from(">H", head, 44)[0] & ~3) | mac_style)
    struct.pack_into(">I", head, 8, 0)

    # The tables in their old order, each at a 4-byte boundary with a fresh
    # checksum; the whole-file adjustment goes into head last.
    out = bytearray(font[:12])
    offset = 12 + 16 * count
    body = b""
    head_at = 0
    for tag, _, _, _ in directory:
        data = bytes(tables[tag])
        if tag == b"head":
            head_at = offset + len(body)
        out += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    out += body
    struct.pack_into(">I", out, head_at + 8, (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    open(target, "wb").write(out)


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[4] not in CUTS:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
