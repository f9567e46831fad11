"""The giant and his spring-loaded pen, giant.glb and pen.glb.

giant.glb nodes, each at its part in the scene: Legs, Body (modelled for the
body part's animated scale 3.6 x 5 x 2.2, which the wind-up keys keep), Head
(a face, a beard, a straw hat), ArmL, ArmR (sleeve and hand, about the
shoulder). pen.glb: PenBody (a spring round a barrel, for the animated
scale 0.2 x 0.55 x 0.2) and PenCap.

    blender -b --factory-startup -P scripts/models/giant.py [-- OUT_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modelkit as mk  # noqa: E402

SKIN, SHIRT, TROUSERS, VEST, HAT, SHOES = "#FFB74D", "#43A047", "#6D4C41", "#FF8F00", "#F0D58C", "#4E342E"


def giant(path):
    legs = mk.Node("Legs", (0, 2.5, 0))
    for x in (-1.0, 1.0):
        legs.cylinder((x, 0.35, 0), (1.35, 4.3, 1.4), TROUSERS, seg=10, top=1.1)
        legs.cylinder((x, -1.55, 0), (1.45, 0.3, 1.5), "#3E2723", seg=10)
        legs.box((x, -2.05, -0.35), (1.35, 0.8, 2.2), SHOES)
        legs.sphere((x, -1.95, -1.35), (1.3, 0.85, 0.9), SHOES, seg=10, rings=6)
        legs.box((x, -2.47, -0.4), (1.45, 0.12, 2.6), "#3E2723")
    body = mk.Node("Body", (0, 7.5, 0), unit=(3.6, 5.0, 2.2))
    body.cylinder((0, 0.2, 0), (3.6, 4.6, 2.2), SHIRT, seg=14, top=1.08)
    body.sphere((0, 2.4, 0), (3.9, 1.0, 2.3), SHIRT, seg=14, rings=6)
    # An open waistcoat with pockets over the shirt, a wide belt with a buckle.
    for x in (-1.05, 1.05):
        body.box((x, 0.1, -1.06), (1.1, 3.9, 0.14), VEST)
        body.box((x * 1.02, -0.5, -1.14), (0.6, 0.5, 0.06), "#E65100")
        body.box((x * 1.62, 0.3, 0), (0.12, 3.8, 2.0), VEST)
    for y in (1.2, 0.4, -0.4):
        body.cylinder((0, y, -1.12), (0.22, 0.08, 0.22), "#FFFFFF", rot=[("x", 90)], seg=8)
    body.cylinder((0, -1.9, 0), (3.75, 0.7, 2.35), "#3E2723", seg=14)
    body.box((0, -1.9, -1.2), (0.7, 0.55, 0.1), "#FFD54F")
    body.box((0, -1.9, -1.25), (0.4, 0.28, 0.06), "#3E2723")
    head = mk.Node("Head", (0, 11.0, 0))
    head.sphere((0, 0, 0), (2.2, 2.4, 2.1), SKIN, seg=14, rings=10)
    head.sphere((0, -0.9, 0.05), (1.6, 0.9, 1.5), SKIN, seg=12, rings=6)
    for x in (-1.1, 1.1):
        head.sphere((x, 0.0, 0.1), (0.4, 0.6, 0.3), SKIN, seg=8, rings=6)
    head.sphere((0, -0.15, -1.1), (0.55, 0.5, 0.5), "#E8925A", seg=10, rings=6)
    for x in (-0.45, 0.45):
        head.sphere((x, 0.3, -0.9), (0.55, 0.62, 0.3), "#FFFFFF", seg=10, rings=6)
        head.sphere((x * 0.93, 0.26, -1.04), (0.26, 0.32, 0.12), "#212121", seg=8, rings=5)
        head.sphere((x * 0.93 + 0.05, 0.33, -1.1), (0.08, 0.08, 0.04), "#FFFFFF", seg=6, rings=4)
        head.box((x, 0.78, -0.95), (0.6, 0.14, 0.15), "#4E342E", rot=[("z", 10 if x < 0 else -10)])
    # A round beard under the smile, hair at the sides, a wide straw hat with a band.
    head.sphere((0, -0.95, -0.35), (1.9, 1.3, 1.3), "#6D4C41", seg=12, rings=7)
    head.box((0, -0.62, -1.02), (0.55, 0.12, 0.1), "#8E2430")
    for x in (-0.95, 0.95):
        head.sphere((x, 0.35, 0.35), (0.5, 0.8, 1.1), "#6D4C41", seg=8, rings=6)
    head.cylinder((0, 0.9, 0), (3.6, 0.12, 3.4), HAT, seg=16)
    head.cylinder((0, 1.35, 0.05), (2.0, 0.9, 2.0), HAT, seg=14, top=0.85)
    head.cylinder((0, 1.05, 0.05), (2.05, 0.3, 2.05), "#C62828", seg=14)
    nodes = [legs, body, head]
    for side in ("L", "R"):
        arm = mk.Node("Arm" + side, (0, 0, 0))
        arm.sphere((0, -0.2, 0), (1.25, 1.3, 1.25), SHIRT, seg=10, rings=6)
        arm.cylinder((0, -1.3, 0), (1.15, 2.2, 1.15), SHIRT, seg=10, top=1.05)
        arm.cylinder((0, -2.9, 0), (0.85, 1.4, 0.85), SKIN, seg=10)
        arm.sphere((0, -3.9, 0), (1.25, 1.25, 1.0), SKIN, seg=10, rings=7)
        for k, x in enumerate((-0.35, -0.12, 0.12, 0.35)):
            arm.cylinder((x, -4.5, -0.15), (0.26, 0.55, 0.3), SKIN, seg=6, top=0.85)
        arm.sphere((0.6 if side == "L" else -0.6, -3.8, -0.25), (0.35, 0.55, 0.35), SKIN, seg=8, rings=5)
        nodes.append(arm)
    mk.export(path, nodes)


def pen(path):
    body = mk.Node("PenBody", (0, -0.05, 0), unit=(0.2, 0.55, 0.2))
    body.cylinder((0, 0, 0), (0.12, 1.1, 0.12), "#90A4AE", seg=10)
    for k in range(7):
        y = -0.48 + k * 0.16
        body.cylinder((0, y, 0), (0.22, 0.05, 0.22), "#FFC107" if k % 2 else "#FF7043", seg=12,
                      rot=[("z", 8)])
    body.cylinder((0, -0.56, 0), (0.24, 0.05, 0.24), "#455A64", seg=12)
    cap = mk.Node("PenCap", (0, 0.62, 0))
    cap.cylinder((0, -0.1, 0), (0.22, 0.1, 0.22), "#FF7043", seg=12)
    cap.cone((0, 0.08, 0), (0.2, 0.26, 0.2), "#FF7043", seg=12)
    cap.box((0.1, 0.02, 0), (0.03, 0.24, 0.05), "#ECEFF1")
    cap.sphere((0, 0.22, 0), (0.05, 0.05, 0.05), "#FFFFFF", seg=6, rings=4)
    mk.export(path, [body, cap])


def main():
    out = mk.out_dir()
    mk.reset()
    giant(os.path.join(out, "giant.glb"))
    mk.reset()
    pen(os.path.join(out, "pen.glb"))


main()
