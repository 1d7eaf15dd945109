#!/usr/bin/env python3
"""Writes the user-interface textures under assets/ResTextures/ui: the label atlas (shield, sword, way dot,
label backing), the coin, the six settings switch faces, the nine-sliced button and panel pictures, and
the coach's pointing hand.
Shapes are signed distance fields (pixels), so edges are anti-aliased without supersampling.
Run from the repository root: python3 tools/textures/ui_icons.py"""
import math
import os
import struct
import zlib

OUT = "assets/ResTextures/ui"


# --- PNG and canvas -------------------------------------------------------------------------------

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


class Canvas:
    """Straight-alpha RGBA floats, rows from the top."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, sdf, color, box=None, shade=None):
        """Composites color over the canvas where sdf(x, y) < 0 (edge anti-aliased over one pixel).
        shade(x, y) -> factor multiplies the colour's rgb (gradients); box limits the work."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        r, g, b, a = color
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx, cy = x + 0.5, y + 0.5
                cover = min(1.0, max(0.0, 0.5 - sdf(cx, cy)))
                if cover <= 0:
                    continue
                k = shade(cx, cy) if shade else 1.0
                sa = a * cover
                d = self.px[y * self.w + x]
                da = d[3]
                oa = sa + da * (1 - sa)
                if oa <= 0:
                    continue
                for i, c in enumerate((min(1.0, r * k), min(1.0, g * k), min(1.0, b * k))):
                    d[i] = (c * sa + d[i] * da * (1 - sa)) / oa
                d[3] = oa

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.px[(oy + y) * self.w + ox + x] = list(other.px[y * other.w + x])

    def save(self, name):
        rows = bytearray()
        for y in range(self.h):
            rows.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                rows.extend(int(round(max(0.0, min(1.0, c)) * 255)) for c in p)
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png)


# --- Distance fields --------------------------------------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def f(x, y):
        qx, qy = abs(x - cx) - hx + radius, abs(y - cy) - hy + radius
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return f


def polygon(points):
    n = len(points)

    def f(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey if ey else 1e-9):
                inside = not inside
        return -best if inside else best
    return f


def segment(ax, ay, bx, by, width):
    ex, ey = bx - ax, by - ay

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - width / 2
    return f


def ring(cx, cy, r, width, a0=None, a1=None):
    """An arc of a circle's rim (angles in degrees, y down, counter-clockwise on screen from +x)."""

    if a0 is not None:
        a0, a1 = a0 % 360, a1 % 360

    def f(x, y):
        d = abs(math.hypot(x - cx, y - cy) - r) - width / 2
        if a0 is None:
            return d
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        if (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1):
            return d
        # outside the arc: distance to the nearer rounded end
        ends = [(cx + r * math.cos(math.radians(t)), cy - r * math.sin(math.radians(t))) for t in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(f, g):
    return lambda x, y: max(f(x, y), -g(x, y))


def grow(f, by):
    return lambda x, y: f(x, y) - by


def shift(f, dx, dy):
    return lambda x, y: f(x - dx, y - dy)


def vertical(top, bottom, y0, y1):
    """Shade factor from top (at y0) to bottom (at y1)."""
    return lambda x, y: top + (bottom - top) * max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))


INK = (0.09, 0.10, 0.14, 1.0)          # outlines: dark enough to read on grass and on bright roofs
SHADOW = (0.0, 0.0, 0.0, 0.35)


def outlined(c, shape, fill, width, shade=None, drop=3.0):
    """A shape with a soft drop shadow, a dark outline and its fill."""
    c.paint(shift(grow(shape, width), 0, drop), SHADOW)
    c.paint(grow(shape, width), INK)
    c.paint(shape, fill, shade=shade)


# --- Icons --------------------------------------------------------------------------------------------

def shield(size):
    c = Canvas(size, size)
    s = size / 128.0
    pts = []
    # Flat top with rounded shoulders, sides curving to a point at the bottom.
    top, bottom, half = 18 * s, 114 * s, 44 * s
    cx = size / 2
    for i in range(17):
        t = i / 16
        pts.append((cx - half + t * 2 * half, top + 6 * s * math.sin(math.pi * t) * -0.6))
    for i in range(1, 17):
        t = i / 16
        w = half * (1 - t ** 2.2)
        pts.append((cx + w, top + t * (bottom - top)))
    for i in range(15, 0, -1):
        t = i / 16
        w = half * (1 - t ** 2.2)
        pts.append((cx - w, top + t * (bottom - top)))
    body = polygon(pts)
    outlined(c, body, (0.86, 0.88, 0.92, 1), 6 * s, shade=vertical(1.08, 0.78, top, bottom))
    inner = grow(body, -9 * s)
    c.paint(inner, (0.20, 0.42, 0.86, 1), shade=vertical(1.15, 0.8, top, bottom))
    # A pale cross on the field, and a highlight on the upper left.
    c.paint(rounded_rect(cx - 5 * s, top + 14 * s, cx + 5 * s, bottom - 18 * s, 3 * s), (1, 1, 1, 0.9))
    c.paint(rounded_rect(cx - 26 * s, 48 * s, cx + 26 * s, 58 * s, 3 * s), (1, 1, 1, 0.9))
    c.paint(subtract(inner, shift(inner, 5 * s, 6 * s)), (1, 1, 1, 0.35))
    return c


def sword(size):
    c = Canvas(size, size)
    s = size / 128.0
    # Diagonal, tip to the upper right; built along a local axis and rotated by -45 degrees.
    ang = math.radians(-45)
    ca, sa = math.cos(ang), math.sin(ang)
    cx, cy = size / 2, size / 2

    def rot(pts):
        return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in pts]
    blade = polygon(rot([(-18 * s, -8 * s), (40 * s, -8 * s), (56 * s, 0), (40 * s, 8 * s), (-18 * s, 8 * s)]))
    guard = polygon(rot([(-24 * s, -26 * s), (-16 * s, -26 * s), (-16 * s, 26 * s), (-24 * s, 26 * s)]))
    grip = polygon(rot([(-48 * s, -5 * s), (-24 * s, -5 * s), (-24 * s, 5 * s), (-48 * s, 5 * s)]))
    pommel = circle(*rot([(-52 * s, 0)])[0], 8 * s)
    whole = union(blade, guard, grip, pommel)
    c.paint(shift(grow(whole, 6 * s), 0, 3), SHADOW)
    c.paint(grow(whole, 6 * s), INK)
    c.paint(blade, (0.88, 0.90, 0.95, 1))
    ridge = polygon(rot([(-16 * s, -1.5 * s), (44 * s, -1.5 * s), (52 * s, 0), (44 * s, 1.5 * s), (-16 * s, 1.5 * s)]))
    c.paint(ridge, (0.62, 0.66, 0.74, 1))
    c.paint(guard, (0.95, 0.72, 0.18, 1))
    c.paint(grip, (0.52, 0.30, 0.16, 1))
    c.paint(pommel, (0.95, 0.72, 0.18, 1))
    return c


def way_dot(size):
    c = Canvas(size, size)
    r = size / 2
    body = circle(r, r, r * 0.66)
    outlined(c, body, (1, 1, 1, 1), r * 0.16, shade=vertical(1.0, 0.82, r * 0.4, r * 1.6), drop=r * 0.08)
    c.paint(circle(r - r * 0.2, r - r * 0.22, r * 0.2), (1, 1, 1, 0.8))
    return c


def way_dot_used(size):
    """A laid way's dot: an empty socket (dark inside, a light rim), so used and free differ in shape and
    brightness and not only in the half transparency the label gives used dots."""
    c = Canvas(size, size)
    r = size / 2
    body = circle(r, r, r * 0.66)
    c.paint(shift(grow(body, r * 0.16), 0, r * 0.08), SHADOW)
    c.paint(grow(body, r * 0.16), INK)
    c.paint(ring(r, r, r * 0.52, r * 0.22), (1, 1, 1, 1))
    return c


def label_back(w, h):
    """Backing of a label's caption: a dark translucent pill (drawn sliced)."""
    c = Canvas(w, h)
    body = rounded_rect(2, 2, w - 2, h - 2, h / 2 - 2)
    c.paint(body, (0.06, 0.07, 0.10, 0.62))
    c.paint(subtract(body, grow(body, -3)), (1, 1, 1, 0.25))
    return c


def label_edge(w, h):
    """The rim of a label's plate, white so that it takes its side's colour (drawn sliced over the backing)."""
    c = Canvas(w, h)
    body = rounded_rect(2, 2, w - 2, h - 2, h / 2 - 2)
    c.paint(subtract(body, grow(body, -7)), (1, 1, 1, 1))
    return c


# Each side's emblem, so that sides differ in shape and not only in colour (PlayersColors order; the
# neutral side has none).
EMBLEMS = ("circle", "square", "triangle", "diamond")


def emblem(kind, size):
    c = Canvas(size, size)
    m = size / 2
    r = size * 0.3
    shape = {
        "circle": circle(m, m, r),
        "square": rounded_rect(m - r * 0.9, m - r * 0.9, m + r * 0.9, m + r * 0.9, 2),
        "triangle": polygon([(m, m - r * 1.15), (m + r * 1.1, m + r * 0.8), (m - r * 1.1, m + r * 0.8)]),
        "diamond": polygon([(m, m - r * 1.2), (m + r * 1.0, m), (m, m + r * 1.2), (m - r * 1.0, m)]),
    }[kind]
    outlined(c, shape, (1, 1, 1, 1), size * 0.09, drop=size * 0.04)
    return c


def coin(size):
    c = Canvas(size, size)
    r = size / 2
    body = circle(r, r, r * 0.84)
    outlined(c, body, (0.98, 0.74, 0.14, 1), r * 0.08, drop=r * 0.05)
    c.paint(circle(r, r, r * 0.66), (1.0, 0.86, 0.32, 1), shade=vertical(1.1, 0.85, r * 0.4, r * 1.6))
    # A five-pointed star embossed in the middle.
    star = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        rr = r * (0.42 if i % 2 == 0 else 0.18)
        star.append((r + rr * math.cos(a), r - rr * math.sin(a)))
    c.paint(shift(polygon(star), r * 0.03, r * 0.04), (0.72, 0.46, 0.05, 1))
    c.paint(polygon(star), (1.0, 0.95, 0.65, 1))
    c.paint(subtract(circle(r, r, r * 0.78), shift(circle(r, r, r * 0.78), r * 0.06, r * 0.08)), (1, 1, 1, 0.45))
    return c


# Switch faces: a pill that is green with the knob on the right when on, grey with the knob on the left
# and the icon crossed out when off, so on and off differ in colour, brightness, layout and mark.

def music_note(ox, oy, s):
    stem = rounded_rect(ox + 10 * s, oy - 24 * s, ox + 15 * s, oy + 12 * s, 2 * s)
    stem2 = rounded_rect(ox + 33 * s, oy - 30 * s, ox + 38 * s, oy + 6 * s, 2 * s)
    beam = polygon([(ox + 10 * s, oy - 24 * s), (ox + 38 * s, oy - 32 * s), (ox + 38 * s, oy - 22 * s),
                    (ox + 10 * s, oy - 14 * s)])
    head1 = circle(ox + 6 * s, oy + 14 * s, 9 * s)
    head2 = circle(ox + 29 * s, oy + 8 * s, 9 * s)
    return union(stem, stem2, beam, head1, head2)


def speaker(ox, oy, s):
    box = rounded_rect(ox, oy - 9 * s, ox + 12 * s, oy + 9 * s, 2 * s)
    cone = polygon([(ox + 8 * s, oy - 9 * s), (ox + 24 * s, oy - 22 * s), (ox + 24 * s, oy + 22 * s),
                    (ox + 8 * s, oy + 9 * s)])
    return union(box, cone)


def speaker_waves(ox, oy, s):
    return union(ring(ox + 24 * s, oy, 12 * s, 5 * s, -45, 45), ring(ox + 24 * s, oy, 22 * s, 5 * s, -45, 45))


def phone(ox, oy, s):
    return rounded_rect(ox, oy - 24 * s, ox + 26 * s, oy + 24 * s, 5 * s)


def phone_screen(ox, oy, s):
    return rounded_rect(ox + 4 * s, oy - 18 * s, ox + 22 * s, oy + 16 * s, 2 * s)


def vibration_marks(ox, oy, s):
    marks = []
    for side, x in ((-1, ox - 7 * s), (1, ox + 33 * s)):
        for dx in (0, 7 * s):
            xx = x + side * dx
            marks.append(polygon([(xx - 2 * s, oy - 12 * s), (xx + 2 * s, oy - 12 * s), (xx + 4 * s, oy - 4 * s),
                                  (xx - 0 * s, oy + 4 * s), (xx + 2 * s, oy + 12 * s), (xx - 2 * s, oy + 12 * s),
                                  (xx - 4 * s, oy + 4 * s), (xx + 0 * s, oy - 4 * s)]))
    return union(*marks)


def switch_face(kind, on):
    w, h = 220, 120
    c = Canvas(w, h)
    pill = rounded_rect(6, 8, w - 6, h - 8, (h - 16) / 2)
    c.paint(shift(pill, 0, 4), SHADOW)
    c.paint(grow(pill, 3), INK)
    base = (0.22, 0.74, 0.36, 1) if on else (0.46, 0.48, 0.53, 1)
    c.paint(pill, base, shade=vertical(1.15, 0.85, 8, h - 8))
    knob_x = w - 6 - (h - 16) / 2 if on else 6 + (h - 16) / 2
    knob = circle(knob_x, h / 2, (h - 16) / 2 - 7)
    c.paint(shift(knob, 0, 3), (0, 0, 0, 0.3))
    c.paint(knob, (1, 1, 1, 1), shade=vertical(1.0, 0.86, 16, h - 16))
    # The icon sits on the free side of the pill.
    s = 1.45
    icon_cx = 62 if on else w - 62
    ink = (1, 1, 1, 1) if on else (0.80, 0.81, 0.84, 1)
    if kind == "Music":
        shape = music_note(icon_cx - 22 * s, h / 2 + 4, s * 0.95)
    elif kind == "Sound":
        shape = union(speaker(icon_cx - 24 * s, h / 2, s * 0.95), speaker_waves(icon_cx - 24 * s, h / 2, s * 0.95)) if on \
            else speaker(icon_cx - 16 * s, h / 2, s * 0.95)
    else:
        shape = union(phone(icon_cx - 13 * s * 0.95, h / 2, s * 0.95), vibration_marks(icon_cx - 13 * s * 0.95, h / 2, s * 0.95)) \
            if on else phone(icon_cx - 13 * s * 0.95, h / 2, s * 0.95)
    c.paint(shift(shape, 0, 2), (0, 0, 0, 0.3))
    c.paint(shape, ink)
    if kind == "Vibra":
        c.paint(phone_screen(icon_cx - 13 * s * 0.95, h / 2, s * 0.95), base)
    if not on:
        # A red slash through the icon: off reads without relying on the pill's colour.
        slash = segment(icon_cx - 30, h / 2 + 30, icon_cx + 30, h / 2 - 30, 9)
        c.paint(grow(slash, 3), INK)
        c.paint(slash, (0.92, 0.26, 0.22, 1))
    return c


def button(size):
    """Sliced button: white face (tinted by the image colour), darker lower lip, light top edge."""
    c = Canvas(size, size)
    rad = size * 0.4
    outer = rounded_rect(2, 2, size - 2, size - 2, rad)
    c.paint(outer, (0.55, 0.55, 0.58, 1))  # the lip, seen under the face
    face = rounded_rect(2, 2, size - 2, size - 10, rad)
    c.paint(face, (1, 1, 1, 1), shade=vertical(1.0, 0.86, 2, size - 10))
    c.paint(subtract(face, shift(face, 0, 4)), (1, 1, 1, 0.6))
    c.paint(subtract(outer, grow(outer, -2)), (0.1, 0.1, 0.12, 0.55))
    return c


def panel(size):
    """Sliced panel: a rounded plate with a light rim (tinted by the image colour)."""
    c = Canvas(size, size)
    rad = size * 0.36
    outer = rounded_rect(1, 1, size - 1, size - 1, rad)
    c.paint(outer, (1, 1, 1, 1))
    c.paint(grow(outer, -6), (0.82, 0.84, 0.88, 1))
    return c


def hand(size):
    """A gloved hand pointing up, as a tutorial shows a touch: the fingertip at (0.375, 0.07) of the
    picture from its top left, where the sprite's pivot puts it on the point touched."""
    c = Canvas(size, size)
    s = size / 128.0
    index = segment(48 * s, 18 * s, 48 * s, 66 * s, 20 * s)
    palm = rounded_rect(34 * s, 56 * s, 98 * s, 108 * s, 18 * s)
    knuckles = union(rounded_rect(57 * s, 48 * s, 74 * s, 76 * s, 8 * s),
                     rounded_rect(72 * s, 52 * s, 88 * s, 78 * s, 8 * s),
                     rounded_rect(86 * s, 58 * s, 100 * s, 82 * s, 7 * s))
    thumb = segment(40 * s, 84 * s, 22 * s, 64 * s, 18 * s)
    cuff = rounded_rect(42 * s, 102 * s, 96 * s, 124 * s, 6 * s)
    glove = union(index, palm, knuckles, thumb)
    c.paint(shift(grow(union(glove, cuff), 4 * s), 0, 4 * s), SHADOW)
    c.paint(grow(union(glove, cuff), 4 * s), INK)
    c.paint(cuff, (0.72, 0.76, 0.84, 1))
    c.paint(glove, (1, 1, 1, 1), shade=vertical(1.0, 0.86, 10 * s, 110 * s))
    # The folds between the curled fingers and the thumb's edge.
    for x0, y0, x1, y1 in ((72, 56, 72, 74), (86, 61, 86, 77), (58, 70, 58, 80)):
        c.paint(segment(x0 * s, y0 * s, x1 * s, y1 * s, 2.5 * s), INK)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    # Label atlas, 256 x 256: no larger, so that it shares the interface's glyph atlas and labels cost
    # no draw calls of their own. Sprite rects count from the bottom: shield [0,0,96,96], sword
    # [96,0,96,96], used dot [192,32,64,64], dot [0,128,64,64], label backing [0,192,128,64], label edge
    # [128,192,128,64], side emblems [64 + 48 i,144,48,48].
    atlas = Canvas(256, 256)
    atlas.blit(shield(96), 0, 160)
    atlas.blit(sword(96), 96, 160)
    atlas.blit(way_dot_used(64), 192, 160)
    atlas.blit(way_dot(64), 0, 64)
    atlas.blit(label_back(128, 64), 0, 0)
    atlas.blit(label_edge(128, 64), 128, 0)
    for i, kind in enumerate(EMBLEMS):
        atlas.blit(emblem(kind, 48), 64 + 48 * i, 64)
    atlas.save("HouseUi")
    coin(128).save("Coin")
    for kind in ("Music", "Sound", "Vibra"):
        switch_face(kind, True).save(kind + "On")
        switch_face(kind, False).save(kind + "Off")
    button(96).save("Button")
    panel(96).save("Panel")
    hand(128).save("Hand")


if __name__ == "__main__":
    main()
