"""The props and the scenery along the road, one file per kind, with a node
per road level where the level's palette (from scripts/make_main_scene.py)
colours it:

    pad.glb       Pad1..3 (base, top, bumper), Spring1..3 (the coil shown after a hit)
    target.glb    Target1..3 (rings on a frame), Star (the pop at a hit)
    crate.glb     Crate1..3 (planks and a frame), Piece1..3 (a shard of one)
    cushion.glb   Cushion1..3 (a tufted cushion), Flag
    tree.glb      Tree1..3
    windmill.glb  Tower, Rotor
    buoy.glb      Buoy, BuoyYellow

    blender -b --factory-startup -P scripts/models/props.py [-- OUT_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as mk  # noqa: E402

PAL = mk.scene_module().PALETTES


def pads(path):
    nodes = []
    for lv, p in PAL.items():
        pad = mk.Node(f"Pad{lv}")
        pad.cylinder((0, 0.1, 0), (3.0, 0.2, 3.0), "#37474F", seg=16)
        pad.cylinder((0, 0.25, 0), (2.6, 0.1, 2.6), "#FFD54F", seg=16)
        pad.cylinder((0, 0.75, 0), (3.2, 0.16, 3.2), p["pad"], seg=16)
        pad.cylinder((0, 0.86, 0), (2.2, 0.06, 2.2), "#FFFFFF", seg=16)
        pad.cylinder((0, 0.9, 0), (1.6, 0.06, 1.6), p["pad"], seg=16)
        for x in (-1.2, 1.2):
            pad.cylinder((x, 0.5, 0), (0.12, 0.5, 0.12), "#B0BEC5", seg=6)
        nodes.append(pad)
        spring = mk.Node(f"Spring{lv}", (0, 0.35, 0))
        for k in range(5):
            spring.cylinder((0, -0.28 + k * 0.14, 0), (1.4, 0.07, 1.4), p["spring"], seg=14, rot=[("x", 6)])
        spring.cylinder((0, 0, 0), (0.7, 0.7, 0.7), "#78909C", seg=10)
        nodes.append(spring)
    mk.export(path, nodes)


def targets(path):
    nodes = []
    for lv, p in PAL.items():
        t = mk.Node(f"Target{lv}")
        for k, (d, c) in enumerate(((1.5, "#FFFFFF"), (1.2, p["target"]), (0.85, "#FFFFFF"), (0.5, p["target"]))):
            t.cylinder((0, 0, -0.02 * k), (d, 0.12 + 0.03 * k, d), c, rot=[("x", 90)], seg=18)
        t.cylinder((0, 0, 0.1), (1.6, 0.08, 1.6), "#5D4037", rot=[("x", 90)], seg=18)
        nodes.append(t)
    star = mk.Node("Star", (0, 1.0, 0))
    for k in range(5):
        star.cone((0, 0, 0), (0.22, 0.5, 0.08), "#FFEB3B", rot=[("y", 0), ("z", 72 * k)], seg=4)
    star.sphere((0, 0, 0), (0.22, 0.22, 0.1), "#FFF59D", seg=8, rings=5)
    nodes.append(star)
    mk.export(path, nodes)


def crates(path):
    nodes = []
    for lv, p in PAL.items():
        c = mk.Node(f"Crate{lv}", (0, 0.75, 0))
        c.box((0, 0, 0), (1.44, 1.44, 1.44), p["crate"])
        dark = "#5D4037"
        for a in (-0.7, 0.7):
            for b in (-0.7, 0.7):
                c.box((a, 0, b), (0.14, 1.5, 0.14), dark)
                c.box((a, b, 0), (0.14, 0.14, 1.5), dark)
                c.box((0, a, b), (1.5, 0.14, 0.14), dark)
        c.box((0, 0, -0.73), (1.9, 0.14, 0.04), dark, rot=[("z", 45)])
        c.box((0, 0, 0.73), (1.9, 0.14, 0.04), dark, rot=[("z", -45)])
        nodes.append(c)
        piece = mk.Node(f"Piece{lv}", unit=(0.7, 0.7, 0.7))
        piece.box((0, 0, 0), (0.7, 0.7, 0.7), p["crate"])
        piece.box((0, 0.3, -0.3), (0.72, 0.1, 0.1), dark)
        piece.box((-0.3, 0, -0.3), (0.1, 0.72, 0.1), dark)
        nodes.append(piece)
    mk.export(path, nodes)


def cushions(path):
    nodes = []
    for lv, p in PAL.items():
        c = mk.Node(f"Cushion{lv}", (0, 0.7, 0))
        c.sphere((0, 0, 0), (2.6, 1.4, 2.6), p["soft"], seg=16, rings=10)
        c.cylinder((0, 0, 0), (2.7, 0.2, 2.7), "#FFFFFF", seg=16)
        for x, z in ((0, 0), (-0.6, -0.5), (0.6, -0.5), (-0.6, 0.5), (0.6, 0.5)):
            c.sphere((x, 0.62, z), (0.18, 0.12, 0.18), "#EC407A", seg=6, rings=4)
        nodes.append(c)
    flag = mk.Node("Flag", (0, 1.4, 0))
    flag.cylinder((0, 0.5, 0), (0.08, 1.0, 0.08), "#ECEFF1", seg=6)
    flag.sphere((0, 1.02, 0), (0.12, 0.12, 0.12), "#FFD54F", seg=6, rings=4)
    flag.box((0.3, 0.82, 0), (0.56, 0.34, 0.03), "#E53935", rot=[("y", 10)])
    flag.box((0.3, 0.82, -0.02), (0.3, 0.08, 0.01), "#FFFFFF")
    nodes.append(flag)
    mk.export(path, nodes)


def trees(path):
    nodes = []
    for lv, p in PAL.items():
        t = mk.Node(f"Tree{lv}")
        t.cylinder((0, 0.8, 0), (0.4, 1.6, 0.4), p["trunk"], seg=7, top=0.7)
        for k, (y, d, h) in enumerate(((1.7, 2.4, 1.6), (2.6, 1.9, 1.4), (3.4, 1.3, 1.2))):
            t.cone((0, y, 0), (d, h, d), p["tree"], seg=9)
        t.sphere((0, 4.05, 0), (0.25, 0.25, 0.25), "#FFF176", seg=6, rings=4)
        nodes.append(t)
    mk.export(path, nodes)


def windmill(path):
    tower = mk.Node("Tower")
    tower.cylinder((0, 5, 0), (1.6, 10, 1.6), "#ECEFF1", seg=12, top=0.6)
    for y in (2.5, 5.0, 7.5):
        tower.cylinder((0, y, 0), (1.75 - y * 0.08, 0.25, 1.75 - y * 0.08), "#EF5350", seg=12)
    tower.box((0, 10.2, -0.4), (1.4, 1.0, 1.6), "#B0BEC5")
    tower.cone((0, 11.0, -0.4), (1.6, 0.7, 1.8), "#EF5350", seg=4, rot=[("y", 45)])
    tower.box((0, 0.9, -0.81), (0.6, 1.3, 0.05), "#6D4C41")
    rotor = mk.Node("Rotor", (0, 10.2, -1.3))
    rotor.sphere((0, 0, 0), (0.7, 0.7, 0.7), "#FF7043", seg=10, rings=6)
    for k in range(3):
        rot = [("z", 120 * k)]
        rotor.box((0, 0, 0), (0.16, 5.2, 0.06), "#8D6E63", rot=rot)
        import math
        a = math.radians(120 * k)
        cx, cy = -math.sin(a) * 3.0, math.cos(a) * 3.0
        rotor.box((cx, cy, 0.02), (0.7, 3.6, 0.05), "#FFFFFF", rot=rot)
    mk.export(path, [tower, rotor])


def buoys(path):
    nodes = []
    for name, color in (("Buoy", "#FF5252"), ("BuoyYellow", "#FFEB3B")):
        b = mk.Node(name)
        b.cylinder((0, 0.2, 0), (1.0, 0.45, 1.0), color, seg=12, top=0.85)
        b.cylinder((0, 0.2, 0), (1.02, 0.12, 1.02), "#FFFFFF", seg=12)
        b.cylinder((0, 0.6, 0), (0.2, 0.5, 0.2), "#455A64", seg=6)
        b.sphere((0, 0.9, 0), (0.35, 0.35, 0.35), "#FFF59D", seg=8, rings=6)
        nodes.append(b)
    mk.export(path, nodes)


def main():
    out = mk.out_dir()
    for fn, name in ((pads, "pad"), (targets, "target"), (crates, "crate"), (cushions, "cushion"), (trees, "tree"),
                     (windmill, "windmill"), (buoys, "buoy")):
        mk.reset()
        fn(os.path.join(out, name + ".glb"))


main()
