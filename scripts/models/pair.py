"""The rag-doll pair, man.glb and woman.glb: one node per bone of the scene's
figure (Root, Chest, Head, ArmL, ArmR, LegL, LegR), each placed at its bone
and modelled about it, so that every part follows its bone.

    blender -b --factory-startup -P scripts/models/pair.py [-- OUT_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as mk  # noqa: E402

BONES = {"Root": (0, 0, 0), "Chest": (0, 0.36, 0), "Head": (0, 0.78, 0), "ArmL": (-0.3, 0.4, 0),
         "ArmR": (0.3, 0.4, 0), "LegL": (-0.11, -0.36, 0), "LegR": (0.11, -0.36, 0)}


def face(n, skin, hair, long_hair):
    n.sphere((0, 0, 0), (0.3, 0.32, 0.3), skin)
    # Ears, a nose, eyes with pupils and a smile, looking towards the camera (-Z).
    n.sphere((-0.15, -0.005, 0), (0.05, 0.07, 0.04), skin, seg=8, rings=5)
    n.sphere((0.15, -0.005, 0), (0.05, 0.07, 0.04), skin, seg=8, rings=5)
    n.sphere((0, -0.015, -0.15), (0.045, 0.05, 0.05), "#F4A582", seg=8, rings=5)
    for x in (-0.06, 0.06):
        n.sphere((x, 0.03, -0.128), (0.07, 0.08, 0.04), "#FFFFFF", seg=10, rings=6)
        n.sphere((x, 0.025, -0.148), (0.035, 0.045, 0.02), "#1B1B2F", seg=8, rings=5)
        n.box((x, 0.095, -0.135), (0.075, 0.016, 0.02), hair, rot=[("z", 8 if x < 0 else -8)])
    n.box((0, -0.075, -0.135), (0.09, 0.02, 0.02), "#B23A48")
    n.box((-0.05, -0.065, -0.132), (0.03, 0.018, 0.02), "#B23A48", rot=[("z", -30)])
    n.box((0.05, -0.065, -0.132), (0.03, 0.018, 0.02), "#B23A48", rot=[("z", 30)])
    # Hair: a cap over the top and the back of the head.
    n.sphere((0, 0.06, 0.025), (0.33, 0.25, 0.32), hair)
    n.box((0, 0.13, -0.11), (0.24, 0.06, 0.07), hair, rot=[("x", -20)])
    if long_hair:
        n.sphere((0, -0.06, 0.08), (0.3, 0.3, 0.18), hair)
        n.sphere((0, 0.02, 0.2), (0.12, 0.12, 0.12), hair, seg=8, rings=6)
        n.cylinder((0, -0.12, 0.22), (0.09, 0.22, 0.09), hair, seg=8, top=0.5)


def figure(path, shirt, trousers, skin, hair, shoes, long_hair, skirt):
    nodes = []
    root = mk.Node("Root", BONES["Root"])
    if skirt:
        root.cylinder((0, -0.04, 0), (0.44, 0.26, 0.3), shirt, seg=12, top=0.75)
    else:
        root.box((0, 0, 0), (0.37, 0.22, 0.23), trousers)
    root.box((0, 0.1, 0), (0.39, 0.05, 0.25), "#3E2723")
    root.box((0, 0.1, -0.128), (0.07, 0.045, 0.01), "#FFD54F")
    nodes.append(root)
    chest = mk.Node("Chest", BONES["Chest"])
    chest.cylinder((0, 0, 0), (0.42, 0.46, 0.27), shirt, seg=12, top=1.12)
    chest.box((0, 0.2, -0.09), (0.16, 0.06, 0.08), "#FFFFFF", rot=[("x", 25)])
    for y in (0.08, -0.04, -0.16):
        chest.sphere((0, y, -0.138), (0.03, 0.03, 0.02), "#FFFFFF", seg=6, rings=4)
    chest.sphere((0, 0.25, 0), (0.15, 0.08, 0.15), skin, seg=8, rings=5)
    nodes.append(chest)
    head = mk.Node("Head", BONES["Head"])
    face(head, skin, hair, long_hair)
    nodes.append(head)
    for side, sx in (("L", -1), ("R", 1)):
        arm = mk.Node("Arm" + side, BONES["Arm" + side])
        arm.cylinder((0, 0.1, 0), (0.14, 0.22, 0.14), shirt, seg=8)
        arm.cylinder((0, -0.08, 0), (0.1, 0.18, 0.1), skin, seg=8)
        arm.sphere((0, -0.2, 0), (0.11, 0.12, 0.09), skin, seg=8, rings=6)
        arm.sphere((sx * -0.04, -0.18, -0.03), (0.04, 0.06, 0.04), skin, seg=6, rings=4)
        nodes.append(arm)
        leg = mk.Node("Leg" + side, BONES["Leg" + side])
        leg.cylinder((0, 0.03, 0), (0.15, 0.42, 0.15), trousers, seg=8, top=1.1)
        leg.box((0, -0.215, -0.035), (0.13, 0.07, 0.22), shoes)
        leg.box((0, -0.248, -0.035), (0.14, 0.015, 0.23), "#FAFAFA")
        nodes.append(leg)
    mk.export(path, nodes)


def main():
    out = mk.out_dir()
    mk.reset()
    figure(os.path.join(out, "man.glb"), shirt="#1E88E5", trousers="#263238", skin="#FFCC80", hair="#4E342E",
           shoes="#D84315", long_hair=False, skirt=False)
    mk.reset()
    figure(os.path.join(out, "woman.glb"), shirt="#FFB300", trousers="#6A1B9A", skin="#FFE0B2", hair="#C62828",
           shoes="#6A1B9A", long_hair=True, skirt=True)


main()
