#!/usr/bin/env python3
"""Writes the seed corpus of png_scaled_reader_fuzzer: small PNGs of every
colour type and depth, interlaced or not, long and thin ones, each after the
four bytes that pick what the fuzzer reads (the size asked, the part, the
checksums: see png_scaled_reader_fuzzer.cpp).

  png_scaled_reader_seeds.py [OUT_DIR]   (default: corpus/png_scaled_reader next to this)

Run it again only to change the seeds, and commit the result."""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour, depth, rows, interlaced=False, extra=b""):
    """`rows` gives each row's packed samples (bytes, without the filter byte)."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def samples(width, height, channels, depth, seed):
    """Rows of a pattern, `channels` samples a pixel of `depth` bits."""
    rows = []
    for y in range(height):
        bits = []
        for x in range(width):
            for c in range(channels):
                bits.append(((x * 7 + y * 3 + c * 5 + seed) * 2654435761 >> 7) % (1 << depth))
        if depth >= 8:
            size = depth // 8
            rows.append(b"".join(v.to_bytes(size, "big") for v in bits))
        else:
            value = 0
            count = 0
            out = bytearray()
            for v in bits:
                value = (value << depth) | v
                count += depth
                if count == 8:
                    out.append(value)
                    value = count = 0
            if count:
                out.append(value << (8 - count))
            rows.append(bytes(out))
    return rows


def interlaced_rows(width, height, channels, depth, seed):
    """An interlaced picture's data: the seven passes' rows, one after another."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    rows = []
    for x0, y0, dx, dy in passes:
        w = (width - x0 + dx - 1) // dx if width > x0 else 0
        h = (height - y0 + dy - 1) // dy if height > y0 else 0
        if w and h:
            rows += samples(w, h, channels, depth, seed)[:h]
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus", "png_scaled_reader")
    os.makedirs(out, exist_ok=True)
    palette = chunk(b"PLTE", bytes([0, 0, 0, 255, 255, 255, 200, 30, 30, 10, 120, 240]))
    seeds = {
        # name: (picks: size asked across, down, the part, checksums as they are), file
        "rgb8": (b"\x0f\x0b\x00\x00", png(16, 12, 2, 8, samples(16, 12, 3, 8, 1))),
        "rgba8-part": (b"\x07\x05\x15\x00", png(16, 12, 6, 8, samples(16, 12, 4, 8, 2))),
        "palette-trns": (b"\x03\x03\x00\x00", png(16, 12, 3, 2, samples(16, 12, 1, 2, 3),
                                                   extra=palette + chunk(b"tRNS", bytes([0, 128, 255])))),
        "grey1": (b"\x09\x04\x06\x00", png(20, 10, 0, 1, samples(20, 10, 1, 1, 4))),
        "grey-alpha16": (b"\x03\x03\x00\x00", png(8, 8, 4, 16, samples(8, 8, 2, 16, 5))),
        "rgb16-gamma": (b"\x07\x07\x00\x01", png(8, 8, 2, 16, samples(8, 8, 3, 16, 6),
                                                  extra=chunk(b"gAMA", struct.pack(">I", 45455)))),
        "grey-trns": (b"\x05\x05\x00\x00", png(10, 10, 0, 8, samples(10, 10, 1, 8, 7),
                                                extra=chunk(b"tRNS", struct.pack(">H", 3)))),
        "interlaced": (b"\x03\x03\x00\x00", png(8, 8, 2, 8, interlaced_rows(8, 8, 3, 8, 8), interlaced=True)),
        "wide": (b"\x3f\x00\x29\x00", png(2000, 2, 0, 8, samples(2000, 2, 1, 8, 9))),
        "tall": (b"\x00\x3f\x9b\x00", png(2, 2000, 0, 8, samples(2, 2000, 1, 8, 10))),
    }
    for name, (picks, data) in seeds.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(picks + data)


if __name__ == "__main__":
    main()
