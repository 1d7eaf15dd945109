#!/usr/bin/env python3
"""Looks at screenshots as players with colour-vision deficiencies see them, and crops them for a close
look. Standard library only (8-bit RGB/RGBA PNGs without interlacing, as the game writes them).

  python3 tools/screens/cvd.py simulate IN.png OUT_PREFIX    # OUT_PREFIX-protan.png, -deutan.png, -tritan.png
  python3 tools/screens/cvd.py crop IN.png OUT.png X Y W H [SCALE]

The simulation is Machado, Oliveira and Fernandes (2009) at severity 1.0, applied to linear RGB: the same
matrices the palette test uses."""
import struct
import sys
import zlib

MACHADO = {
    "protan": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    "deutan": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    "tritan": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
}


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                sys.exit(f"{path}: only 8-bit RGB or RGBA without interlacing")
            channels = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def to_linear(v):
    c = v / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_byte(c):
    c = min(1.0, max(0.0, c))
    c = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return int(round(c * 255))


def simulate(rows, matrix):
    lin = [to_linear(v) for v in range(256)]
    cache = {}
    out = []
    for row in rows:
        line = []
        for px in row:
            got = cache.get(px)
            if got is None:
                r, g, b = (lin[v] for v in px)
                got = tuple(to_byte(m[0] * r + m[1] * g + m[2] * b) for m in matrix)
                cache[px] = got
            line.append(got)
        out.append(line)
    return out


def main(argv):
    if len(argv) >= 3 and argv[0] == "simulate":
        rows = read_png(argv[1])
        for name, matrix in MACHADO.items():
            write_png(f"{argv[2]}-{name}.png", simulate(rows, matrix))
    elif len(argv) >= 7 and argv[0] == "crop":
        rows = read_png(argv[1])
        x, y, w, h = (int(v) for v in argv[3:7])
        k = int(argv[7]) if len(argv) > 7 else 1
        part = [row[x:x + w] for row in rows[y:y + h]]
        write_png(argv[2], [[px for px in row for _ in range(k)] for row in part for _ in range(k)])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
