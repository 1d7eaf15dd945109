#!/usr/bin/env python3
"""Writes the load levels that keep every scene budget full, all within the level limits.

  tools/levels/hostile_levels.py OUT_FOLDER

houses200.json: 200 houses at L = ML = 9999, WS 10 and CWC 0.2, half the player's, half the computer
player's, every house a way from the start (warriors up to the warrior budget).
towers100.json: 100 of the player's towers firing every frame (AD 0.5, SUpL 0, BS 1) in columns
beside the ten lanes between ten computer houses and ten of the player's, all at full production; towers100_wide.json: the same with AR 50 and RUpL 50 (the
radius is held at the scene's firing radius).
"""
import json
import os
import sys


def house(x, z, **extra):
    h = {"P": {"x": x, "y": 0, "z": z}, "L": 9999, "ML": 9999, "WT": 1, "WS": 10, "CWC": 0.2, "SC": 1, "GL": 2}
    h.update(extra)
    return h


def tower(x, z, ar, rupl):
    return {"P": {"x": x, "y": 0, "z": z}, "L": 9999, "ML": 9999, "AD": 0.5, "AR": ar, "SUpL": 0, "RUpL": rupl, "BS": 1}


def side(pt, pc, houses, towers=()):
    return {"PT": pt, "PC": pc, "H": list(houses), "T": list(towers)}


def ai(houses):
    s = side(1, 2, houses)
    s.update({"AD": 0.5, "MinRD": 0.2, "MaxRD": 0.5})
    return s


def houses200():
    mine = [house(-18 + 2 * (i % 20), -4 - 2 * (i // 20)) for i in range(100)]
    theirs = [house(-18 + 2 * (i % 20), 4 + 2 * (i // 20)) for i in range(100)]
    return {"Player": side(0, 0, mine), "AI": [ai(theirs)], "Obst": []}


def towers100(ar, rupl):
    # Ten lanes (x odd) from the computer's houses to the player's, a column of ten towers beside each.
    towers = [tower(-10 + 2 * (i % 10), -9 + 2 * (i // 10), ar, rupl) for i in range(100)]
    mine = [house(-9 + 2 * i, -14) for i in range(10)]
    theirs = [house(-9 + 2 * i, 14) for i in range(10)]
    return {"Player": side(0, 0, mine, towers), "AI": [ai(theirs)], "Obst": []}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, level in {"houses200": houses200(), "towers100": towers100(2, 0.5),
                        "towers100_wide": towers100(50, 50)}.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(level, f, indent=1)


if __name__ == "__main__":
    main()
