#!/usr/bin/env python3
"""Draws the server-state pictures seron.bmp, seroff.bmp and serconnecting.bmp
into install/media: a small server tower with a signal light and a caption."""
import os
import struct

WIDTH, HEIGHT = 160, 32

# 5x7 capitals and a few signs, one string of five bits per row.
FONT = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'C': ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'F': ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    'G': ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'N': ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    ' ': ["00000"] * 7,
    '.': ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
}


def picture(light, caption):
    teal = (0, 164, 164)
    px = [[teal for _ in range(WIDTH)] for _ in range(HEIGHT)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, HEIGHT)):
            for x in range(max(x0, 0), min(x1, WIDTH)):
                px[y][x] = colour

    def disc(cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if 0 <= x < WIDTH and 0 <= y < HEIGHT and (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    px[y][x] = colour

    # The server tower with its drive slots.
    rect(6, 2, 26, 30, (40, 40, 48))
    rect(7, 3, 25, 29, (90, 94, 104))
    for y in (6, 10, 14):
        rect(9, y, 23, y + 2, (40, 40, 48))
    disc(16, 23, 4, (20, 20, 20))
    disc(16, 23, 3, light)

    # The caption, two pixels per font dot, white with a dark shadow.
    x = 36
    for ch in caption:
        glyph = FONT[ch]
        for row, bits in enumerate(glyph):
            for col, bit in enumerate(bits):
                if bit == '1':
                    y = 9 + row * 2
                    xx = x + col * 2
                    rect(xx + 1, y + 1, xx + 3, y + 3, (0, 60, 60))
                    rect(xx, y, xx + 2, y + 2, (255, 255, 255))
        x += 12
    return px


def write_bmp(path, px):
    row_size = (WIDTH * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(px):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b'\0' * (row_size - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(__file__), '..', 'install', 'media')
    write_bmp(os.path.join(out, 'seron.bmp'), picture((40, 230, 40), 'ONLINE'))
    write_bmp(os.path.join(out, 'seroff.bmp'), picture((230, 40, 40), 'OFFLINE'))
    write_bmp(os.path.join(out, 'serconnecting.bmp'), picture((255, 220, 30), 'CONNECTING'))
