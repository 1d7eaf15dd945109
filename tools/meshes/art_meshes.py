#!/usr/bin/env python3
"""Writes the low-poly meshes of the buildings, warriors, bullet and environment (assets/ResMeshes/**.json)
as primitive descriptions. Parts marked plain keep their colour (stone, wood, windows); the others are
multiplied by the material, which carries the owner's colour. The camera looks from -z, so doors and
windows face -z; roofs are large owner-coloured areas because the view is steep.
Run from the repository root: python3 tools/meshes/art_meshes.py"""
import json
import math
import os
import random

ROOT = "assets/ResMeshes"

STONE = [0.64, 0.64, 0.68, 1]
STONE_DARK = [0.50, 0.51, 0.56, 1]
WALL = [0.95, 0.90, 0.80, 1]
WOOD = [0.52, 0.35, 0.22, 1]
DOOR = [0.40, 0.25, 0.15, 1]
GLASS = [0.20, 0.24, 0.33, 1]
BRICK = [0.70, 0.40, 0.30, 1]
GOLD = [0.96, 0.78, 0.25, 1]
SKIN = [0.96, 0.78, 0.62, 1]
STEEL = [0.80, 0.83, 0.88, 1]
DARK = [0.22, 0.22, 0.26, 1]
OWNER = [1, 1, 1, 1]          # the owner's colour as it is
OWNER_SHADE = [0.78, 0.78, 0.78, 1]  # a darker band of it


def part(primitive, size, position, color, rotation=None, segments=0, plain=False, inner=0):
    p = {"primitive": primitive, "size": [round(v, 4) for v in size], "position": [round(v, 4) for v in position],
         "color": color}
    if rotation:
        p["rotation"] = rotation
    if segments:
        p["segments"] = segments
    if inner:
        p["inner"] = inner
    if plain:
        p["plain"] = True
    return p


def box(size, pos, color, plain=True, rot=None):
    return part("box", size, pos, color, rotation=rot, plain=plain)


def gable(length, width, height, base_y, x=0.0, z=0.0, color=OWNER, along_z=False, plain=False):
    """A triangular prism roof: ridge along x (or z), eaves `width` apart, `height` from eave to ridge."""
    rx = height / 1.5
    rz = width / 1.7320508
    if along_z:
        # ridge along z: the prism axis turned onto z, its apex up
        return part("cylinder", [2 * rx, length, 2 * rz], [x, base_y + 0.5 * rx, z], color,
                    rotation=[0, 90, 90], segments=3, plain=plain)
    return part("cylinder", [2 * rx, length, 2 * rz], [x, base_y + 0.5 * rx, z], color,
                rotation=[0, 0, 90], segments=3, plain=plain)


def windows(xs, y, z, w=0.16, h=0.2, frame=True):
    out = []
    for x in xs:
        if frame:
            out.append(box([w + 0.06, h + 0.06, 0.03], [x, y, z - 0.005], WALL if frame == "wall" else WOOD))
        out.append(box([w, h, 0.04], [x, y, z - 0.01], GLASS))
    return out


def cottage(w, d, wall_h, roof_h, x=0.0, z=0.0, door=True, chimney=False, win_y=None, wins=None):
    # The ridge runs towards the camera, so the gable end with its door faces the viewer.
    parts = [box([w + 0.08, 0.12, d + 0.08], [x, 0.06, z], STONE),
             box([w, wall_h, d], [x, 0.12 + wall_h / 2, z], WALL),
             gable(d + 0.2, w + 0.22, roof_h, 0.12 + wall_h, x, z, along_z=True),
             box([0.07, 0.06, d + 0.24], [x, 0.12 + wall_h + roof_h + 0.01, z], OWNER_SHADE, plain=False),
             gable(0.04, w * 0.78, roof_h * 0.78, 0.12 + wall_h, x, z - d / 2 - 0.1, color=WALL, along_z=True, plain=True)]
    front = z - d / 2
    if door:
        parts.append(box([0.22, 0.36, 0.04], [x, 0.12 + 0.18, front - 0.01], DOOR))
    if wins:
        parts += windows([x + o for o in wins], win_y if win_y else 0.12 + wall_h * 0.62, front)
    if chimney:
        parts.append(box([0.16, roof_h + 0.2, 0.16], [x + w * 0.28, 0.12 + wall_h + roof_h * 0.5 + 0.05, z + d * 0.18], BRICK))
    return parts


def flag(x, y, z, pole=0.7, size=0.34, color=OWNER):
    return [part("cylinder", [0.04, pole, 0.04], [x, y + pole / 2, z], WOOD, segments=5, plain=True),
            box([size, size * 0.62, 0.03], [x + size / 2 + 0.02, y + pole - size * 0.33, z], color, plain=False),
            part("sphere", [0.07, 0.07, 0.07], [x, y + pole + 0.03, z], GOLD, segments=5, plain=True)]


def scaled(parts, k):
    """Parts grown by k about the origin (the feet)."""
    for p in parts:
        p["size"] = [round(v * k, 4) for v in p["size"]]
        p["position"] = [round(v * k, 4) for v in p["position"]]
    return parts


def write(path, parts):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump({"parts": parts}, f, indent=1)
        f.write("\n")


# --- Houses: a cottage, a two-storey house with an annex, a manor with a round tower ---------------------

def house_stage1():
    return cottage(0.95, 0.8, 0.52, 0.42, door=True, chimney=True, wins=[-0.3, 0.3])


def house_stage2():
    p = cottage(1.15, 0.95, 0.92, 0.5, x=0.1, door=True, chimney=True, wins=[-0.3, 0.42], win_y=0.72)
    p += windows([-0.2, 0.42], 0.42, -0.475)
    # annex on the left with a lower roof
    p += [box([0.5, 0.5, 0.7], [-0.68, 0.37, 0.05], WALL),
          gable(0.62, 0.86, 0.32, 0.62, -0.68, 0.05, color=OWNER_SHADE, along_z=True)]
    p += windows([-0.68], 0.4, 0.05 - 0.35)
    return p


def house_stage3():
    p = cottage(1.2, 1.0, 1.2, 0.56, x=0.15, z=0.05, door=True, chimney=True, wins=[-0.3, 0.45], win_y=1.0)
    p += windows([-0.15, 0.45], 0.5, 0.05 - 0.5)
    # round tower on the left with a tall cone roof and a flag
    p += [part("cylinder", [0.62, 0.12, 0.62], [-0.62, 0.06, -0.12], STONE, segments=8, plain=True),
          part("cylinder", [0.52, 1.5, 0.52], [-0.62, 0.87, -0.12], WALL, segments=8, plain=True),
          part("cylinder", [0.6, 0.1, 0.6], [-0.62, 1.65, -0.12], OWNER_SHADE, segments=8),
          part("cone", [0.72, 0.75, 0.72], [-0.62, 2.07, -0.12], OWNER, segments=8)]
    p += windows([-0.62], 1.15, -0.12 - 0.26, w=0.12, h=0.18)
    p += flag(-0.62, 2.42, -0.12, pole=0.4, size=0.3)
    # a low wall with a gate post in front on the right
    p += [box([0.12, 0.3, 0.12], [0.78, 0.15, -0.7], STONE_DARK), box([0.5, 0.18, 0.08], [0.5, 0.09, -0.7], STONE)]
    return p


# --- Kamikaze houses: round huts (a different silhouette from the houses) -------------------------------

def hut(r, h, roof_h, x=0.0, z=0.0, color=OWNER, seg=8):
    return [part("cylinder", [2 * r + 0.1, 0.1, 2 * r + 0.1], [x, 0.05, z], STONE, segments=seg, plain=True),
            part("cylinder", [2 * r, h, 2 * r], [x, 0.1 + h / 2, z], WOOD, segments=seg, plain=True),
            part("cylinder", [2 * r + 0.04, 0.08, 2 * r + 0.04], [x, 0.1 + h * 0.55, z], OWNER_SHADE, segments=seg),
            part("cone", [2 * r + 0.3, roof_h, 2 * r + 0.3], [x, 0.1 + h + roof_h / 2, z], color, segments=seg),
            box([0.2, 0.3, 0.04], [x, 0.25, z - r + 0.01], DOOR)]


def barrel(x, z, y=0.0):
    return [part("cylinder", [0.2, 0.24, 0.2], [x, y + 0.12, z], WOOD, segments=6, plain=True),
            part("cylinder", [0.21, 0.04, 0.21], [x, y + 0.18, z], DARK, segments=6, plain=True)]


def kamikaze_stage1():
    return hut(0.45, 0.5, 0.55) + barrel(0.5, -0.45)


def kamikaze_stage2():
    return hut(0.5, 0.7, 0.6, x=0.1) + hut(0.28, 0.4, 0.4, x=-0.58, z=-0.3, color=OWNER_SHADE, seg=6) + \
        barrel(0.62, -0.5) + barrel(0.38, -0.62)


def kamikaze_stage3():
    p = hut(0.55, 0.95, 0.7, x=0.12, z=0.05) + hut(0.3, 0.5, 0.45, x=-0.6, z=-0.32, color=OWNER_SHADE, seg=6)
    p += barrel(0.66, -0.55) + barrel(0.42, -0.68) + barrel(0.54, -0.62, 0.24)
    # a round bomb on the roof top: the house of the exploding warriors
    p += [part("sphere", [0.3, 0.3, 0.3], [0.12, 1.88, 0.05], DARK, segments=6, plain=True),
          part("cylinder", [0.05, 0.14, 0.05], [0.12, 2.07, 0.05], WOOD, segments=4, plain=True),
          part("sphere", [0.09, 0.09, 0.09], [0.12, 2.17, 0.05], [1, 0.6, 0.15, 1], segments=4, plain=True)]
    return p


# --- Attack house: a fortified barracks; the staged parts are separate meshes ---------------------------

def attack_base():
    p = [box([1.3, 0.14, 1.2], [0, 0.07, 0], STONE_DARK),
         box([1.15, 0.8, 1.0], [0, 0.54, 0], STONE),
         box([1.2, 0.1, 1.05], [0, 0.99, 0], OWNER_SHADE, plain=False)]
    # battlements on the four edges
    for i in range(5):
        x = -0.5 + i * 0.25
        p.append(box([0.14, 0.16, 0.14], [x, 1.12, -0.45], STONE))
        p.append(box([0.14, 0.16, 0.14], [x, 1.12, 0.45], STONE))
    for z in (-0.2, 0.05, 0.25):
        p.append(box([0.14, 0.16, 0.14], [-0.53, 1.12, z], STONE))
        p.append(box([0.14, 0.16, 0.14], [0.53, 1.12, z], STONE))
    # the keep's owner-coloured hip roof in the middle, and a gate
    p.append(part("cone", [0.95, 0.5, 0.8], [0, 1.3, 0.02], OWNER, rotation=[0, 45, 0], segments=4))
    p.append(box([0.34, 0.46, 0.04], [0, 0.37, -0.51], DOOR))
    p.append(box([0.42, 0.06, 0.05], [0, 0.62, -0.515], DARK))
    return p


def attack_window():
    # A lit arrow slit pair under the battlements at the front, shown at the first stage.
    return [box([0.08, 0.24, 0.04], [-0.3, 0, 0], GLASS, plain=False), box([0.08, 0.24, 0.04], [0.3, 0, 0], GLASS, plain=False)]


def attack_pip():
    # A standing gem above the front wall: one per stage.
    return [part("cylinder", [0.05, 0.18, 0.05], [0, 0.09, 0], WOOD, segments=4, plain=True),
            part("sphere", [0.2, 0.24, 0.2], [0, 0.26, 0], OWNER, segments=4)]


def attack_part():
    # A corner turret with an owner-coloured cap (second stage: one; third: several with walls).
    return [box([0.36, 0.7, 0.36], [0, 0.35, 0], STONE),
            box([0.42, 0.1, 0.42], [0, 0.74, 0], STONE_DARK),
            part("cone", [0.5, 0.42, 0.5], [0, 1.0, 0], OWNER, rotation=[0, 45, 0], segments=4)]


def attack_wall():
    return [box([0.9, 0.36, 0.16], [0, 0.18, 0], STONE)] + \
        [box([0.12, 0.12, 0.16], [x, 0.42, 0], STONE_DARK) for x in (-0.36, -0.12, 0.12, 0.36)]


def attack_banner():
    return flag(0, 0, 0, pole=0.9, size=0.42)


# --- Towers: a stone shaft that rises with the stage, an owner-coloured top ------------------------------

def tower(stage):
    h = [1.2, 1.6, 2.0][stage - 1]
    r = [0.36, 0.4, 0.44][stage - 1]
    p = [part("cylinder", [2 * r + 0.3, 0.16, 2 * r + 0.3], [0, 0.08, 0], STONE_DARK, segments=8, plain=True),
         part("cylinder", [2 * r + 0.12, 0.3, 2 * r + 0.12], [0, 0.3, 0], STONE, segments=8, plain=True),
         part("cylinder", [2 * r, h, 2 * r], [0, 0.45 + h / 2 - 0.15, 0], STONE, segments=8, plain=True),
         part("cylinder", [2 * r + 0.02, 0.1, 2 * r + 0.02], [0, 0.45 + h * 0.45, 0], OWNER_SHADE, segments=8)]
    top = 0.3 + h
    # platform with crenellations
    p.append(part("cylinder", [2 * r + 0.26, 0.16, 2 * r + 0.26], [0, top + 0.08, 0], OWNER, segments=8))
    n = 6 if stage < 3 else 8
    for i in range(n):
        a = 2 * math.pi * (i + 0.5) / n
        p.append(box([0.14, 0.18, 0.14], [math.cos(a) * (r + 0.06), top + 0.25, math.sin(a) * (r + 0.06)], STONE,
                     rot=[0, -math.degrees(a), 0]))
    p += windows([0], 0.45 + h * 0.7, -r + 0.02, w=0.1, h=0.2, frame=False)
    if stage >= 2:
        p.append(part("cylinder", [2 * r - 0.1, 0.2, 2 * r - 0.1], [0, top + 0.26, 0], STONE_DARK, segments=8, plain=True))
        p.append(part("cone", [2 * r + 0.1, 0.55 + 0.15 * stage, 2 * r + 0.1], [0, top + 0.62 + 0.07 * stage, 0], OWNER, segments=8))
    if stage == 3:
        p += flag(0, top + 0.95 + 0.21, 0, pole=0.45, size=0.32)
        # buttresses on four sides
        for a in (45, 135, 225, 315):
            t = math.radians(a)
            p.append(box([0.18, 0.7, 0.3], [math.cos(t) * (r + 0.08), 0.5, math.sin(t) * (r + 0.08)], STONE_DARK,
                         rot=[0, -a, 0]))
    return p


def tower_radius():
    # Diameter 2: radius 1 like the radius volume, which the tower scales. A faint fill and a brighter rim.
    return [part("disc", [2, 1, 2], [0, 0, 0], [1, 1, 1, 0.10], segments=40),
            part("disc", [2, 1, 2], [0, 0.002, 0], [1, 1, 1, 0.45], segments=40, inner=0.965)]


# --- Warriors: distinct silhouettes, under 120 triangles each -------------------------------------------

def legs(spread, h, color=DARK):
    return [box([0.09, h, 0.1], [-spread, h / 2, 0], color), box([0.09, h, 0.1], [spread, h / 2, 0], color)]


def unit_default():
    # A foot soldier: round body, face, a round helmet.
    return legs(0.07, 0.16) + [
        part("cylinder", [0.3, 0.34, 0.26], [0, 0.33, 0], OWNER, segments=6),
        box([0.32, 0.05, 0.27], [0, 0.22, 0], WOOD),
        part("sphere", [0.24, 0.24, 0.24], [0, 0.6, 0], SKIN, segments=6, plain=True),
        part("sphere", [0.27, 0.16, 0.27], [0, 0.68, 0], OWNER_SHADE, segments=6),
        box([0.12, 0.04, 0.02], [0, 0.6, 0.115], DARK)]


def unit_attack():
    # A knight: broader, a tall crested helmet, a sword held up on the right and a shield on the left.
    return legs(0.09, 0.18) + [
        part("cylinder", [0.38, 0.38, 0.3], [0, 0.37, 0], OWNER, segments=6),
        box([0.4, 0.06, 0.31], [0, 0.24, 0], DARK),
        part("sphere", [0.25, 0.25, 0.25], [0, 0.66, 0], SKIN, segments=6, plain=True),
        part("cone", [0.3, 0.26, 0.3], [0, 0.82, 0], STEEL, segments=6, plain=True),
        box([0.04, 0.12, 0.18], [0, 0.96, -0.02], OWNER),
        box([0.05, 0.5, 0.06], [0.26, 0.62, 0.06], STEEL, rot=[20, 0, 0]),
        box([0.16, 0.04, 0.06], [0.26, 0.4, 0.0], GOLD),
        part("cylinder", [0.3, 0.05, 0.3], [-0.23, 0.4, 0.02], OWNER_SHADE, rotation=[0, 0, 90], segments=6),
        part("sphere", [0.08, 0.08, 0.08], [-0.26, 0.4, 0.02], GOLD, segments=4, plain=True)]


def unit_kamikaze():
    # A walking bomb: a round owner-coloured body with a burning fuse.
    return legs(0.09, 0.12) + [
        part("sphere", [0.44, 0.42, 0.44], [0, 0.33, 0], OWNER, segments=8),
        box([0.3, 0.06, 0.05], [0, 0.38, 0.2], [1, 1, 1, 1]),
        box([0.06, 0.06, 0.05], [-0.07, 0.38, 0.215], DARK), box([0.06, 0.06, 0.05], [0.07, 0.38, 0.215], DARK),
        part("cylinder", [0.12, 0.08, 0.12], [0, 0.56, 0], DARK, segments=6, plain=True),
        part("cylinder", [0.035, 0.16, 0.035], [0, 0.66, 0], WOOD, segments=4, plain=True),
        part("sphere", [0.12, 0.12, 0.12], [0, 0.77, 0], [1.0, 0.62, 0.12, 1], segments=4, plain=True)]


def bullet():
    # Large enough to follow at phone size: an owner-coloured ball with a bright core.
    return [part("sphere", [0.42, 0.42, 0.42], [0, 0, 0], OWNER, segments=8),
            part("sphere", [0.2, 0.2, 0.2], [0, 0.08, -0.08], [1, 1, 1, 1], segments=5, plain=True)]


# --- Feedback effects: flat pictures on the ground, readable from the steep camera ----------------------

def capture_ring():
    # Tinted by the new owner's colour; it spreads out from the building as it fades.
    return [part("disc", [2, 1, 2], [0, 0.03, 0], [1, 1, 1, 0.85], segments=32, inner=0.78)]


def refused_mark():
    # A red cross on a white rim: this way was not laid.
    red = [0.9, 0.12, 0.1, 0.95]
    white = [1, 1, 1, 0.9]
    return [part("disc", [1.3, 1, 1.3], [0, 0.04, 0], white, segments=24, inner=0.8, plain=True),
            part("disc", [1.08, 1, 1.08], [0, 0.035, 0], [0.15, 0.05, 0.05, 0.45], segments=24, plain=True),
            box([0.95, 0.04, 0.2], [0, 0.06, 0], red, rot=[0, 45, 0]),
            box([0.95, 0.04, 0.2], [0, 0.061, 0], red, rot=[0, -45, 0])]


# --- Environment ------------------------------------------------------------------------------------

def ground():
    rnd = random.Random(7)
    p = []
    # Mowing stripes across the field, then soft patches and small flowers; all flat, below the ways.
    for i in range(20):
        shade = 0.9 if i % 2 else 0.94
        p.append(part("plane", [2, 1, 60], [-19 + 2 * i, 0, 0], [shade, shade, shade, 1]))
    for _ in range(26):
        x, z = rnd.uniform(-14, 14), rnd.uniform(-22, 22)
        s = rnd.uniform(1.4, 3.0)
        k = rnd.choice([0.91, 0.93])
        p.append(part("disc", [s, 1, s * rnd.uniform(0.6, 1.0)], [x, 0.004, z], [k, k, k * 0.86, 1],
                      rotation=[0, rnd.uniform(0, 180), 0], segments=10))
    for _ in range(60):
        x, z = rnd.uniform(-12, 12), rnd.uniform(-20, 20)
        c = rnd.choice([[1, 1, 1, 1], [1, 0.85, 0.3, 1], [0.95, 0.55, 0.7, 1], [0.3, 0.4, 0.2, 1]])
        s = rnd.uniform(0.09, 0.15)
        p.append(part("disc", [s, 1, s], [x, 0.008, z], c, segments=5, plain=True))
    return p


def rock():
    # Collider 1 x 1 x 1 from the ground up: a big faceted boulder leaning on a smaller one.
    return [part("sphere", [0.95, 0.8, 0.85], [0.05, 0.36, 0.02], [1, 1, 1, 1], rotation=[8, 20, 6], segments=5),
            part("sphere", [0.55, 0.45, 0.5], [-0.3, 0.2, -0.28], [0.85, 0.85, 0.85, 1], rotation=[0, 50, 10], segments=5),
            part("sphere", [0.3, 0.24, 0.28], [0.36, 0.1, -0.36], [0.92, 0.92, 0.92, 1], rotation=[0, 10, 0], segments=4),
            part("disc", [0.5, 1, 0.4], [-0.05, 0.72, 0.1], [0.55, 0.75, 0.35, 1], rotation=[8, 20, 6], segments=6, plain=True)]


def pond():
    # Collider 2 x 0.3 x 2: a sandy shore, the water (material colour) and lily pads.
    p = [part("disc", [2.2, 1, 2.0], [0, 0.01, 0], [0.86, 0.78, 0.58, 1], segments=14, plain=True),
         part("disc", [1.9, 1, 1.72], [0, 0.03, 0], [1, 1, 1, 1], segments=14),
         part("disc", [1.3, 1, 1.1], [0.08, 0.035, 0.05], [0.86, 0.9, 0.95, 1], segments=12),
         part("disc", [1.7, 1, 1.55], [0, 0.04, 0], [1, 1, 1, 1], segments=14, inner=0.94)]
    for x, z, s in ((-0.45, 0.3, 0.26), (0.35, -0.35, 0.22), (0.5, 0.3, 0.18)):
        p.append(part("disc", [s, 1, s], [x, 0.045, z], [0.35, 0.65, 0.3, 1], segments=6, plain=True))
    p.append(part("sphere", [0.1, 0.08, 0.1], [-0.43, 0.07, 0.28], [1, 0.85, 0.9, 1], segments=4, plain=True))
    for a in (20, 150, 260):
        t = math.radians(a)
        p.append(part("sphere", [0.22, 0.14, 0.2], [math.cos(t) * 1.02, 0.05, math.sin(t) * 0.93], STONE,
                      segments=5, plain=True))
    return p


def main():
    write("Buildings/House_Stage1", house_stage1())
    write("Buildings/House_Stage2", house_stage2())
    write("Buildings/House_Stage3", house_stage3())
    write("Buildings/KamikazeHouse_Stage1", kamikaze_stage1())
    write("Buildings/KamikazeHouse_Stage2", kamikaze_stage2())
    write("Buildings/KamikazeHouse_Stage3", kamikaze_stage3())
    # The attack house shows its base and switches staged parts; its stage meshes are the base alone.
    for stage in (1, 2, 3):
        write("Buildings/AttackHouse_Stage%d" % stage, attack_base())
    write("Buildings/Window", attack_window())
    write("Buildings/Pip", attack_pip())
    write("Buildings/AttackPart", attack_part())
    write("Buildings/AttackWall", attack_wall())
    write("Buildings/AttackBanner", attack_banner())
    for stage in (1, 2, 3):
        write("Buildings/Tower_Stage%d" % stage, tower(stage))
    write("Buildings/TowerRadius", tower_radius())
    # Warriors a little larger than their bodies' colliders, so they read at phone size.
    write("Warriors/Unit1", scaled(unit_default(), 1.3))
    write("Warriors/Unit2", scaled(unit_attack(), 1.3))
    write("Warriors/Unit3", scaled(unit_kamikaze(), 1.3))
    write("Warriors/Bullet", bullet())
    write("Effects/CaptureRing", capture_ring())
    write("Effects/RefusedMark", refused_mark())
    write("Environment/Ground", ground())
    write("Environment/Rock", rock())
    write("Environment/Pond", pond())


if __name__ == "__main__":
    main()
