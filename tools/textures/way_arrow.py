#!/usr/bin/env python3
"""Writes the way's arrow texture: white chevrons pointing along +u on a clear ground, so that the
line's tint gives the colour and the scrolling offset moves the arrows from point 0 to point 1.
Run from the repository root: python3 tools/textures/way_arrow.py"""
import struct
import zlib

W, H = 32, 32


def pixel(x, y):
    # One chevron per tile: |v - 0.5| + (u back from the tip) inside a band.
    u = (x + 0.5) / W
    v = (y + 0.5) / H
    d = abs(v - 0.5)
    tip = 0.75 - d
    inside = 0.0 <= tip - u <= 0.22 and d < 0.42
    edge = d > 0.46
    if inside:
        return (255, 255, 255, 255)
    if edge:
        return (255, 255, 255, 200)
    return (255, 255, 255, 90)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(W)) for y in range(H))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open("assets/ResTextures/Ways/WayArrow.png", "wb") as f:
    f.write(png)
