#!/usr/bin/env python3
"""Reads the C64 text screen out of an xwd screenshot of the program's window.

The picture's text area is found as the largest box of the background colour
(the default screen is light blue text on blue inside a light blue border);
each of its 40 x 25 cells is sampled on an 8 x 8 grid and matched against the
glyphs of char.rom. Prints the 25 rows as text (upper-case set, and the
lower-case letters of the program's message boxes; "?" where a cell matches
no glyph), or, with --digest, a hash of the pixels only.
"""
import hashlib
import struct
import sys


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = fields[0:6]
    byte_order = fields[7]
    bits_per_pixel = fields[11]
    bytes_per_line = fields[12]
    ncolors = fields[19]
    offset = header_size + ncolors * 12
    if bits_per_pixel != 32:
        raise SystemExit("unsupported xwd depth %d" % bits_per_pixel)
    pixels = data[offset:offset + bytes_per_line * height]

    def pixel(x, y):
        i = y * bytes_per_line + x * 4
        b = pixels[i:i + 4]
        value = int.from_bytes(b, "little" if byte_order == 0 else "big")
        return value & 0xFFFFFF

    return width, height, pixel, pixels


def find_text_area(width, height, pixel):
    # The background is the most common colour near the window's centre
    # other than the border's (a message box is drawn in the border colour).
    border = pixel(4, height // 2)
    counts = {}
    for y in range(height // 3, 2 * height // 3, 4):
        for x in range(width // 3, 2 * width // 3, 4):
            c = pixel(x, y)
            if c != border:
                counts[c] = counts.get(c, 0) + 1
    background = max(counts, key=counts.get)
    # Blank rows, and the last column, show the background from edge to
    # edge of the text area.
    xs = [x for y in range(height // 3, 2 * height // 3, 8) for x in range(width) if pixel(x, y) == background]
    x0, x1 = min(xs), max(xs) + 1
    ys = [y for y in range(height) if pixel(x1 - 1, y) == background]
    y0, y1 = min(ys), max(ys) + 1
    return x0, x1, y0, y1, background


def glyphs(char_rom):
    rom = open(char_rom, "rb").read()
    table = {}
    # The upper-case set, then the lower-case one (codes 256 on, as the
    # program's own message boxes use it); the first code of a glyph wins.
    for code in list(range(128)) + list(range(256, 384)):
        table.setdefault(tuple(rom[code * 8:code * 8 + 8]), code)
    return table


def screen_code_char(code):
    if 257 <= code <= 282:
        return chr(ord("a") + code - 257)
    code &= 0xFF
    if code == 0:
        return "@"
    if 1 <= code <= 26:
        return chr(ord("A") + code - 1)
    if 32 <= code <= 63:
        return chr(code)
    return {27: "[", 28: "\\", 29: "]", 30: "^", 31: "<"}.get(code, "?")


def main():
    path = sys.argv[1]
    width, height, pixel, raw = read_xwd(path)
    if "--digest" in sys.argv:
        print(hashlib.sha1(raw).hexdigest())
        return
    char_rom = sys.argv[2]
    x0, x1, y0, y1, background = find_text_area(width, height, pixel)
    table = glyphs(char_rom)
    cw = (x1 - x0) / 40.0
    ch = (y1 - y0) / 25.0
    rows = []
    for r in range(25):
        line = ""
        for c in range(40):
            samples = [[pixel(int(x0 + (c + (gx + 0.5) / 8.0) * cw), int(y0 + (r + (gy + 0.5) / 8.0) * ch))
                        for gx in range(8)] for gy in range(8)]
            # A cell without the screen's background (a message box drawn
            # over the picture) has its own: the colour most of it shows.
            flat = [p for row in samples for p in row]
            paper = background if background in flat else max(set(flat), key=flat.count)
            bits = []
            for row in samples:
                byte = 0
                for gx in range(8):
                    if row[gx] != paper:
                        byte |= 0x80 >> gx
                bits.append(byte)
            key = tuple(bits)
            if key in table:
                line += screen_code_char(table[key])
            else:
                inverted = tuple(b ^ 0xFF for b in bits)
                line += screen_code_char(table[inverted]) if inverted in table else "?"
        rows.append(line.rstrip())
    print("\n".join(rows))


if __name__ == "__main__":
    main()
