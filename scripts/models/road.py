"""The road of the three road levels and the sea's edge, road.glb:

    Road1..3    a 1 m slice of road (asphalt, kerbs, edge lines) for the road
                part's scale (length x 2 x 10): stretched along the road
    Verge1..3   a 1 m slice of the verge beside it (scale length x 2 x 8)
    Dashes1..3  10 m of the lane line: two dashes, laid one after another

    blender -b --factory-startup -P scripts/models/road.py [-- OUT_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as mk  # noqa: E402

PAL = mk.scene_module().PALETTES
KERB = {1: "#ECEFF1", 2: "#FFF3E0", 3: "#E8EAF6"}
VERGE_EDGE = {1: "#7FB24A", 2: "#D4B06A", 3: "#FFFFFF"}


def road(path):
    nodes = []
    for lv, p in PAL.items():
        r = mk.Node(f"Road{lv}", unit=(1, 2, 10))
        r.box((0, 0, 0), (1, 2, 10), p["road"])
        for z in (-4.8, 4.8):
            r.box((0, 1.06, z), (1, 0.14, 0.4), KERB[lv])
            r.box((0, 1.0, z - 0.22 if z < 0 else z + 0.22), (1, 0.12, 0.06), "#90A4AE")
        for z in (-3.9, 3.9):
            r.box((0, 1.005, z), (1, 0.02, 0.18), p["stripe"])
        nodes.append(r)
        v = mk.Node(f"Verge{lv}", unit=(1, 2, 8))
        v.box((0, 0, 0), (1, 2, 8), p["verge"])
        v.box((0, 1.01, -3.2), (1, 0.04, 0.9), VERGE_EDGE[lv])
        nodes.append(v)
        d = mk.Node(f"Dashes{lv}")
        for x in (-2.5, 2.5):
            d.box((x, 0, 0), (3.0, 0.02, 0.25), p["stripe"])
        nodes.append(d)
    mk.export(path, nodes)


def main():
    mk.reset()
    road(os.path.join(mk.out_dir(), "road.glb"))


main()
