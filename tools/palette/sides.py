#!/usr/bin/env python3
"""Writes the sides' colours into every material a side wears (buildings, warriors) and into the ways'
colour of each colour record (assets/ResCfgs/PlayerMaterialSettings.json), from the one table below.
The colours are chosen to stay apart for players with red-green or blue-yellow colour blindness as well
as for everyone else, and apart from the field; tests/game/config/PlayerPaletteTest.cpp holds them to it.
Run from the repository root: python3 tools/palette/sides.py"""
import glob
import json
import os

SIDES = {
    "Blue": [0.2, 0.34, 0.78, 1],
    "Green": [0.3, 0.78, 0.52, 1],
    "Red": [0.62, 0.03, 0.05, 1],
    "Yellow": [1.0, 0.92, 0.18, 1],
    "Gray": [0.76, 0.76, 0.78, 1],
}
# PlayersColors: the record's "color" number for each side.
NUMBER = {"Blue": 0, "Green": 1, "Red": 2, "Yellow": 3, "Gray": 4}


def write_json(path, value, indent):
    with open(path, "w") as f:
        json.dump(value, f, indent=indent, ensure_ascii=False)
        f.write("\n")


def main():
    for side, colour in SIDES.items():
        files = glob.glob(f"assets/ResMaterials/Players/{side}/*.json") + \
            glob.glob(f"assets/ResMaterials/Warriors/*/{side}.json")
        for path in files:
            with open(path) as f:
                material = json.load(f)
            material["_Color"] = colour
            write_json(path, material, 1)
    settings_path = "assets/ResCfgs/PlayerMaterialSettings.json"
    with open(settings_path) as f:
        settings = json.load(f)
    by_number = {n: s for s, n in NUMBER.items()}
    for record in settings["playerMaterials"]:
        side = by_number.get(record["color"])
        if side:
            record["wayColor"] = SIDES[side]
    write_json(settings_path, settings, 2)
    print("sides: colours written for", ", ".join(SIDES), "in", os.getcwd())


if __name__ == "__main__":
    main()
