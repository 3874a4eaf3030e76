#!/usr/bin/env python3
"""Writes the tiny PNG fixtures of the render tests (run from this folder; the outputs are committed).

atlas.png (32 x 16): three frames, each painted so a test can tell its corners apart.
  plain.png   at (0, 0), 8 x 4, upright.
  turned.png  at (16, 0): a 6 x 4 image stored turned 90 degrees clockwise, so it covers 4 x 6.
  full.png    at (24, 8), 4 x 4, one colour.
font.png (32 x 16): the glyph cells of font.fnt, each a solid block.
"""
import struct
import zlib

RED, GREEN, BLUE, YELLOW = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)
GRAY, MAGENTA, CLEAR, WHITE = (128, 128, 128, 255), (255, 0, 255, 255), (0, 0, 0, 0), (255, 255, 255, 255)


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(c for p in pixels[y * w:(y + 1) * w] for c in p) for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def corner_image(w, h):
    """w x h image, rows top first: red top-left, green top-right, blue bottom-left, yellow bottom-right."""
    img = [[GRAY] * w for _ in range(h)]
    img[0][0], img[0][w - 1], img[h - 1][0], img[h - 1][w - 1] = RED, GREEN, BLUE, YELLOW
    return img


def atlas():
    w, h = 32, 16
    px = [CLEAR] * (w * h)
    plain = corner_image(8, 4)
    for y in range(4):
        for x in range(8):
            px[y * w + x] = plain[y][x]
    turned = corner_image(6, 4)  # original 6 wide, 4 tall
    # Turned 90 degrees clockwise: original (x, y) lands at (4 - 1 - y, x) of a 4 x 6 block.
    for y in range(4):
        for x in range(6):
            px[(0 + x) * w + 16 + (4 - 1 - y)] = turned[y][x]
    for y in range(8, 12):
        for x in range(24, 28):
            px[y * w + x] = MAGENTA
    write_png("atlas.png", w, h, px)


def font():
    w, h = 32, 16
    px = [CLEAR] * (w * h)
    # Cells of font.fnt: A (0,0) 5x8, B (6,0) 5x8, V (12,0) 5x8, 中 (18,0) 8x8.
    for (x0, y0, cw, ch) in [(0, 0, 5, 8), (6, 0, 5, 8), (12, 0, 5, 8), (18, 0, 8, 8)]:
        for y in range(y0, y0 + ch):
            for x in range(x0, x0 + cw):
                px[y * w + x] = WHITE
    write_png("font.png", w, h, px)


if __name__ == "__main__":
    atlas()
    font()
    with open("broken.png", "wb") as f:  # a PNG signature and a torn header
        f.write(b"\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00")
