#!/usr/bin/env python3
"""Writes resources/Prefabs/Environment.json, the city the levels are played in.

The city is a grid of junctions 120 m apart, joined by two-way roads: two avenues of four
lanes (z = 0 and x = 60) and streets of two. Between the roads stand building blocks,
except where a level fights (open ground), at the jail, and on the docks between the
last street and the sea in the east. Walls close the city on the other three sides.
Run it from the repository root after changing the plan; the levels' poses in
scenes/gangster_mode.json are placed on this grid.
"""
import json
import pathlib

XS = [-420 + 120 * i for i in range(9)]
ZS = [-360 + 120 * j for j in range(9)]
AVENUE_ROW, AVENUE_COLUMN = 3, 4  # z = 0, x = 60
STREET, AVENUE = (2, 9), (4, 14)  # lanes, width
SET_BACK = 12  # metres from a road's middle to the buildings beside it
# Blocks (column, row) left open: the fight areas of levels 1, 2, 4 and 5.
OPEN_BLOCKS = {(2, 2), (3, 5), (6, 0), (2, 7)}
JAIL_BLOCK = (1, 1)
NAMED_BLOCKS = {(3, 2): "PoliceStation", (4, 4): "Downtown", (5, 0): "Warehouses",
                (7, 0): "WarehousesEast", (6, 4): "HarbourOffices"}
SEA_EDGE = 600


def junction(i, j):
    return j * len(XS) + i


def road(a, b, kind):
    lanes, width = kind
    return {"from": a, "to": b, "lanes": lanes, "width": width}


def box(name, x, z, sx, sz, height, tag=None):
    obj = {"name": name}
    if tag:
        obj["tag"] = tag
    obj["position"] = [x, 0, z]
    obj["components"] = [{"type": "Collider", "size": [sx, height, sz]}]
    return obj


def dump(value, depth):
    """JSON with short lists and objects on one line, longer ones spread over lines."""
    flat = json.dumps(value)
    if len(flat) <= 100 or not isinstance(value, (dict, list)):
        return flat
    pad, inner = "  " * depth, "  " * (depth + 1)
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dump(v, depth + 1) for v in value) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dump(v, depth + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def main():
    junctions = [[x, 0, z] for z in ZS for x in XS]
    roads = []
    for j in range(len(ZS)):
        for i in range(len(XS) - 1):
            roads.append(road(junction(i, j), junction(i + 1, j), AVENUE if j == AVENUE_ROW else STREET))
    for i in range(len(XS)):
        for j in range(len(ZS) - 1):
            roads.append(road(junction(i, j), junction(i, j + 1), AVENUE if i == AVENUE_COLUMN else STREET))

    blocks = []
    for i in range(len(XS) - 1):
        for j in range(len(ZS) - 1):
            if (i, j) in OPEN_BLOCKS or (i, j) == JAIL_BLOCK:
                continue
            cx, cz = XS[i] + 60, ZS[j] + 60
            side = 120 - 2 * SET_BACK
            height = 15 + ((i * 7 + j * 13) % 5) * 10
            blocks.append(box(NAMED_BLOCKS.get((i, j), f"Block_{i}_{j}"), cx, cz, side, side, height))

    # The jail stands back from its street, behind a yard the player escapes across.
    jx, jz = XS[JAIL_BLOCK[0]] + 60, ZS[JAIL_BLOCK[1]] + 60
    jail = {"name": "Jail", "position": [jx, 0, jz], "children": [
        box("Cellblock", 0, 15, 70, 60, 14),
        box("WestWall", -45, -10, 2, 90, 5),
        box("EastWall", 45, -10, 2, 90, 5),
    ]}
    # The docks: the quay between the last street and the sea, with stacks of containers.
    docks = {"name": "Docks", "position": [570, 0, 0], "children": [
        box(f"Containers{k}", 10, z, 12, 20, 6) for k, z in enumerate([-300, -190, -60, 40, 290, 420, 540])
    ]}
    # The toll plaza: kiosks on either side of the avenue where level 2 pays.
    plaza = {"name": "TollPlaza", "position": [60, 0, 200], "children": [
        box("WestKiosk", -10, 0, 3, 4, 3), box("EastKiosk", 10, 0, 3, 4, 3)]}
    west, east = XS[0] - 20, SEA_EDGE
    south, north = ZS[0] - 20, ZS[-1] + 20
    limits = {"name": "CityLimits", "children": [
        box("West", west - 2, (south + north) / 2, 4, north - south + 8, 4),
        box("South", (west + east) / 2, south - 2, east - west + 8, 4, 4),
        box("North", (west + east) / 2, north + 2, east - west + 8, 4, 4),
    ]}
    water = {"name": "Water", "children": [
        box("Sea", SEA_EDGE + 200, (south + north) / 2, 400, north - south + 200, 2, tag="Water")]}
    markers = [
        {"name": "MainStreet", "position": [0, 0, 0]},
        {"name": "HarbourRoad", "position": [480, 0, 120]},
        {"name": "Highway", "position": [-240, 0, 480]},
    ]
    environment = {"name": "Environment", "position": [0, 0, 0], "children": [
        {"name": "Ground", "position": [0, -0.5, 0]},
        {"name": "Roads", "components": [{"type": "RoadNetwork", "junctions": junctions, "roads": roads}],
         "children": markers},
        {"name": "Buildings", "children": blocks + [jail, plaza]},
        docks, water, limits,
        {"name": "StreetLights"},
    ]}
    text = dump({"template": "Prefabs/Environment", "object": environment}, 0)
    out = pathlib.Path(__file__).resolve().parent.parent / "resources/Prefabs/Environment.json"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(text + "\n")


if __name__ == "__main__":
    main()
