#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_image (run from this folder; the outputs are committed).

Small PNG files of every colour type and bit depth the format has, each row with another filter,
interlaced and split-IDAT layouts, a first IDAT of no bytes, a cut-off body. Two of the game's own
small images are copied in from a build's assets folder when one is given:
make_image_seeds.py ../../build/assets. (jpeg_refused.jpg, a JPEG file the engine refuses, is kept
by hand.)
"""
import os
import shutil
import struct
import sys
import zlib

OUT = "fuzz_image"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(w, h, depth, colour, rows, interlace=0, extra=b"", idat_parts=1, empty_first_idat=False):
    """rows: the filtered scanlines (filter byte first), already laid out for `interlace`."""
    data = zlib.compress(b"".join(rows), 9)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))
    out += extra
    if empty_first_idat:
        out += chunk(b"IDAT", b"")
    step = max(1, (len(data) + idat_parts - 1) // idat_parts)
    for i in range(0, len(data), step):
        out += chunk(b"IDAT", data[i:i + step])
    return out + chunk(b"IEND", b"")


def row_bytes(w, depth, samples):
    return (w * depth * samples + 7) // 8


def pattern_rows(w, h, depth, samples):
    """Rows of a gradient, the filter type cycling 0..4 (the bytes after it are a plain pattern)."""
    n = row_bytes(w, depth, samples)
    return [bytes([y % 5]) + bytes((x * 37 + y * 11) & 0xFF for x in range(n)) for y in range(h)]


def adam7_rows(w, h, depth, samples):
    rows = []
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    for x0, y0, dx, dy in passes:
        pw = (w - x0 + dx - 1) // dx if w > x0 else 0
        ph = (h - y0 + dy - 1) // dy if h > y0 else 0
        if pw and ph:
            rows += pattern_rows(pw, ph, depth, samples)
    return rows


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def pngs():
    samples = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
    for colour, depths in {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}.items():
        for depth in depths:
            extra = b""
            if colour == 3:
                entries = 1 << depth
                extra = chunk(b"PLTE", bytes((i * 53 + k * 90) & 0xFF for i in range(entries) for k in range(3)))
                extra += chunk(b"tRNS", bytes(range(0, 256, 256 // entries))[:entries])
            write(f"c{colour}d{depth}.png", png(9, 7, depth, colour, pattern_rows(9, 7, depth, samples[colour]),
                                                extra=extra))
    write("grey_trns.png", png(5, 5, 8, 0, pattern_rows(5, 5, 8, 1), extra=chunk(b"tRNS", b"\x00\x25")))
    write("rgb_trns_gamma.png", png(6, 3, 8, 2, pattern_rows(6, 3, 8, 3),
                                    extra=chunk(b"gAMA", struct.pack(">I", 45455)) +
                                    chunk(b"tRNS", b"\x00\x01\x00\x02\x00\x03")))
    write("adam7_rgba.png", png(13, 11, 8, 6, adam7_rows(13, 11, 8, 4), interlace=1))
    write("adam7_grey1.png", png(10, 9, 1, 0, adam7_rows(10, 9, 1, 1), interlace=1))
    write("split_idat.png", png(16, 8, 8, 6, pattern_rows(16, 8, 8, 4), idat_parts=4))
    write("empty_first_idat.png", png(8, 8, 8, 6, pattern_rows(8, 8, 8, 4), empty_first_idat=True))
    whole = png(16, 16, 8, 6, pattern_rows(16, 16, 8, 4))
    write("cut_off.png", whole[: len(whole) // 2])
    write("one_pixel.png", png(1, 1, 8, 6, [b"\x00\xff\x00\x00\x80"]))


def game_images(assets):
    for name in ("ss_full.png", "f2.png"):
        shutil.copyfile(os.path.join(assets, name), os.path.join(OUT, "game_" + name))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    pngs()
    if len(sys.argv) > 1:
        game_images(sys.argv[1])
