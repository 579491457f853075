#!/usr/bin/env python3
"""check_picture.py XWD WIDTH HEIGHT SCALE ROTATION FIRSTX FIRSTLINE [stretched]

Reads an X window dump (xwd, 24/32 bits per pixel) and checks the C64 READY
screen in it: the light-blue border fills a WIDTH x HEIGHT rectangle (the
picture's back buffer, turned by ROTATION quarter turns clockwise, SCALE
output pixels per frame pixel from frame pixel FIRSTX of line FIRSTLINE), the
text area inside is blue, and the banner and READY lines are light-blue text
on the rows and columns where the C64 prints them. With "stretched" the
rectangle may differ from WIDTH x HEIGHT (the window could not take that
size exactly and the picture is stretched over the view).
"""
import struct
import sys

BORDER = (0xA3, 0x97, 0xFF)      # colour 14 of the built-in palette
BACKGROUND = (0x4F, 0x44, 0xD8)  # colour 6


def read_xwd(path):
    data = open(path, "rb").read()
    header = struct.unpack(">25I", data[:100])
    header_size, version = header[0], header[1]
    if version != 7:
        raise SystemExit("not an XWD file")
    width, height = header[4], header[5]
    byte_order, bpp, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    offset = header_size + 12 * ncolors
    if bpp not in (24, 32):
        raise SystemExit("unsupported depth %d" % bpp)
    step = bpp // 8

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)

    def pixel(x, y):
        at = offset + y * bytes_per_line + x * step
        raw = data[at:at + step]
        value = int.from_bytes(raw, "little" if byte_order == 0 else "big")
        return (value >> rs & 255, value >> gs & 255, value >> bs & 255)

    return width, height, pixel


def main():
    path = sys.argv[1]
    want_w, want_h, scale, rotation, first_x, first_line = map(int, sys.argv[2:8])
    width, height, pixel = read_xwd(path)
    xs, ys = [], []
    for y in range(0, height):
        for x in range(0, width):
            if pixel(x, y) == BORDER:
                xs.append(x)
                ys.append(y)
    if not xs:
        raise SystemExit("FAIL: no border colour in the screenshot")
    x0, y0, x1, y1 = min(xs), min(ys), max(xs) + 1, max(ys) + 1
    print("border spans %d,%d .. %d,%d (%d x %d)" % (x0, y0, x1, y1, x1 - x0, y1 - y0))
    stretched = len(sys.argv) > 8 and sys.argv[8] == "stretched"
    if (x1 - x0, y1 - y0) != (want_w, want_h):
        if not stretched or abs((x1 - x0) - want_w) > want_w // 3 or abs((y1 - y0) - want_h) > want_h // 3:
            raise SystemExit("FAIL: picture is %d x %d, expected %d x %d" % (x1 - x0, y1 - y0, want_w, want_h))
        print("note: picture stretched to %d x %d" % (x1 - x0, y1 - y0))
    stretch_x, stretch_y = (x1 - x0) / want_w, (y1 - y0) / want_h

    def at_frame(fx, fy):
        # Centre of frame pixel (fx, fy) in the back buffer, then on the screen.
        u = (fx - first_x) * scale + scale // 2
        v = (fy - first_line) * scale + scale // 2
        if rotation == 1:
            bx, by = want_w - 1 - v, u
        elif rotation == 2:
            bx, by = want_w - 1 - u, want_h - 1 - v
        elif rotation == 3:
            bx, by = v, want_h - 1 - u
        else:
            bx, by = u, v
        return pixel(x0 + int((bx + 0.5) * stretch_x), y0 + int((by + 0.5) * stretch_y))

    if at_frame(first_x, first_line) != BORDER or at_frame(127, 150) != BORDER or at_frame(448, 150) != BORDER:
        raise SystemExit("FAIL: no border around the text area")

    def text_pixels(row, column_from=0, column_to=40):
        n = 0
        for fy in range(51 + 8 * row, 59 + 8 * row):
            for fx in range(128 + 8 * column_from, 128 + 8 * column_to):
                n += at_frame(fx, fy) == BORDER
        return n

    blue = sum(at_frame(fx, fy) == BACKGROUND for fy in range(51, 251, 4) for fx in range(128, 448, 4))
    if blue < 3000:
        raise SystemExit("FAIL: the text area is not blue (%d samples)" % blue)
    rows = [text_pixels(r) for r in range(8)]
    print("light-blue pixels in text rows 0-7:", rows)
    # "    **** COMMODORE 64 BASIC V2 ****" on row 1 from column 4, the RAM
    # line on row 3, READY. on row 5 from column 0; rows 0, 2 and 4 empty.
    if rows[0] or rows[2] or rows[4] or not rows[1] or not rows[3] or not rows[5]:
        raise SystemExit("FAIL: banner or READY not on their rows")
    if text_pixels(1, 0, 4) or not text_pixels(1, 4, 5) or text_pixels(5, 6, 40):
        raise SystemExit("FAIL: banner or READY not in their columns")
    print("OK")


main()
