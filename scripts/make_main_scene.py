#!/usr/bin/env python3
"""Builds assets/scenes/main.json, the shipped main scene.

The road segments and their props are repetitive, so the scene is written by
this script: edit the values here and run it again (from the repository root
or anywhere):

    python3 scripts/make_main_scene.py

Layout of the world (metres, +X is the run, +Y up, the cameras look along +Z):
- the pair stand on the spring pen on a launch pad at X = 7.9 (the distance bar
  counts from there), the giant behind them, the start island behind that;
- the road is laid in 100 m segments under "Runways"; each segment has its
  road trigger at 3 m and a road end every 10 m from 5 m, tall enough to be
  met at any height, and props on and above the road (pads, targets, booster
  arches, crates, crate towers, cushions);
- the sea lies under everything at Y = 0 (the road's top is at 0.3), with its
  surface trigger just above the water.

Tuning notes (measured with `springfling --headless --autoplay`, see
docs/tuning.md and the balance report of scripts/balance_report.py): the
launch gives 55 m/s forward and 137.2 m/s up (a 14 s rise), so the first
landing comes about 1,540 m out and a first run always pays well over 100
coins; booster arches on the roads past 3000 m speed a chain of pads up to
300 m/s, far beyond the pads' 20 m/s; each
bounce keeps 80 % of the forward speed and of the bounce force, and the bounce
force is low beside the forward speed, so that the hops have died out by the
time the forward speed falls below 5 m/s and the run ends crisply; rebound
pads throw the pair up again and can chain; low crates and cushions end a run
that rolls into them. The cameras frame the pair (see the Cameras below).

Contents, in order (each part under its banner):
- helpers: objects, components, meshes, UI widgets as JSON;
- tuning: the designer's values;
- props, scenery: rebound pads, strike targets, crates, cushions; trees,
  windmills, buoys, stars;
- road segments: the road pieces, the sea, a 100 m segment with its triggers;
- the pair: the figures, their animators, the player, the giant;
- world: the materials and the world's objects;
- UI: the shop's upgrade groups, the main canvas, the standby panel, the
  systems and the character's fields;
- templates: the effects and the road segments cloned in play;
- build, main: the document, written to assets/scenes/main.json.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "scenes", "main.json")

# ------------------------------------------------------------------ helpers

_ids = {}


def uid(base):
    """A file-unique id for objects that are repeated in templates."""
    n = _ids.get(base, 0)
    _ids[base] = n + 1
    return f"{base}{n}" if n else base


def obj(name, pos=None, euler=None, scale=None, tag=None, active=None, id=None, comps=None, children=None,
        persistent=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in pos]
    if euler is not None:
        o["euler"] = [round(float(v), 4) for v in euler]
    if scale is not None:
        o["scale"] = [round(float(v), 4) for v in scale]
    if persistent is not None:
        o["persistent"] = persistent
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(type_, fields=None, id=None, enabled=None):
    c = {"type": type_}
    if id:
        c["id"] = id
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def hexcol(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [a]


def mesh(shape, color, material=None, shadow=True):
    f = {"mesh": shape, "color": hexcol(color) if isinstance(color, str) else color}
    if material:
        f["material"] = material
    if not shadow:
        f["castShadow"] = False
    return comp("MeshRenderer", f)


WHITE = "#FFFFFF"  # a model's own colours show as they are


def pair_part(name, model):
    """A bone's piece of the pair: outlined, so that the pair reads against anything behind it."""
    return obj(name, comps=[comp("MeshRenderer", {"mesh": model, "color": hexcol(WHITE), "outline": True})])


def part(name, shape, color, pos, scale, euler=None, material=None, shadow=True, extra=None, children=None, **kw):
    """A visual piece: an object with a mesh of the given shape and colour."""
    comps = [mesh(shape, color, material, shadow)] + (extra or [])
    return obj(name, pos=pos, euler=euler, scale=scale, comps=comps, children=children, **kw)


def animator(clips, looping=(), id=None):
    """An animator from clips {state: (parameter, [(target, time, position, euler, scale), ...])};
    every key gives all three parts, so that the lists stay aligned."""
    f = {"states": [], "stateParameters": [], "loopingStates": list(looping), "keyStates": [], "keyTargets": [],
         "keyTimes": [], "keyPositions": [], "keyEulers": [], "keyScales": []}
    for state, (param, keys) in clips.items():
        f["states"].append(state)
        f["stateParameters"].append(param)
        for target, t, pos, eul, sc in keys:
            f["keyStates"].append(state)
            f["keyTargets"].append(target)
            f["keyTimes"].append(t)
            f["keyPositions"].append(list(pos))
            f["keyEulers"].append(list(eul))
            f["keyScales"].append(list(sc))
    return comp("Animator", f, id=id)


def limb_keys(prefix, arm_y, t0, t1, swing):
    """Arms swinging about the shoulders: keys for both arms between two times."""
    return [
        (f"{prefix}ArmL", t0, (-0.3, arm_y, 0), (0, 0, -swing), (1, 1, 1)),
        (f"{prefix}ArmR", t0, (0.3, arm_y, 0), (0, 0, swing), (1, 1, 1)),
        (f"{prefix}ArmL", t1, (-0.3, arm_y, 0), (0, 0, swing), (1, 1, 1)),
        (f"{prefix}ArmR", t1, (0.3, arm_y, 0), (0, 0, -swing), (1, 1, 1)),
    ]


def box_trigger(name, tag, center, size, active=None):
    return obj(name, pos=center, tag=tag, active=active,
               comps=[comp("BoxCollider", {"isTrigger": True, "size": list(size)})])


def ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), comps=None, children=None, anchor_max=None,
       pivot=None, scale=None, active=None, id=None, euler=None):
    r = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "size": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return obj(name, pos=(pos[0], pos[1], 0), scale=scale, active=active, id=id, euler=euler,
               comps=[comp("UiRect", r)] + (comps or []), children=children)


# The interface's palette: one dark ink for outlines, rims and plates, a
# cream for panels, and the buttons' colours.
UI = {"ink": "#22314F", "cream": "#FFF6E0", "gold": "#FFC93C", "coral": "#FF6B4A", "sky": "#3FA7F5",
      "grape": "#9B5DE5", "leaf": "#2EB85C", "white": "#FFFFFF"}


def text(t, size=48, color="#FFFFFF", align="center", id=None, outline=None, outline_color=None, shadow=None):
    """A label; `outline` (label units) rings its letters in the palette's ink
    (default: about a twelfth of the size), 0 for none; `shadow` drops a copy
    of them that many units down."""
    f = {"text": t, "fontSize": size, "color": hexcol(color), "alignment": align}
    width = round(max(2.0, size / 12), 1) if outline is None else outline
    if width > 0:
        f["outlineColor"] = hexcol(outline_color or UI["ink"])
        f["outlineWidth"] = width
    if shadow:
        f["shadowColor"] = hexcol(UI["ink"], 0.55)
        f["shadowOffset"] = [0, -shadow]
    return comp("Text", f, id=id)


def image(sprite, color="#FFFFFF", alpha=1.0, fill=None, method=None, id=None):
    f = {"sprite": sprite, "color": hexcol(color, alpha)}
    if fill is not None:
        f["fillAmount"] = fill
    if method:
        f["fillMethod"] = method
    return comp("Image", f, id=id)


def button(calls, interactable=True, id=None):
    return comp("Button", {"interactable": interactable, "onClick": calls}, id=id)


# ------------------------------------------------------------------ tuning

START_X = 7.9          # the distance bar counts from here
ROAD_TOP = 0.3         # world Y of the road surface
FIXED_STEP = 0.02
RISE_TIME = 14.0       # firstRiseTime: the launch's vertical speed / 9.8
# The pair's body. Its mass scales what every force does (force x 0.02 s /
# mass): the forces below are given per kilogram and multiplied by it, while
# the rebound pads' fixed 660 (and the 400 they leave for the next bounce)
# throw a heavier pair less high.
PLAYER_MASS = 2.0
# Much friction with the road: a pair whose hops have died out stops within a
# few metres instead of sliding on.
PLAYER_FRICTION = 1.0
# The pair is at rest once it is slower than 3.1 m/s for 0.1 s. Once the
# forward speed sample is 5 or less, every bounce sets the forward speed to 80 %
# of a sample above 4, so a hopping pair never drops below 3.2 m/s in the air:
# only a pair sliding on the road falls asleep.
SLEEP_VELOCITY = 3.1
SLEEP_TIME = 0.1
# x flyRatio 10, one step of 0.02 s, per kilogram: (55, 137.2) m/s, a 14 s
# rise to about 960 m that carries the pair about 1,540 m before its first
# landing: every run of the lowest elastic levels reaches the road change at
# 1000 m, and the counted launch distance of the high levels brings the
# change at 3000 m within reach. The forward speed is what it was with a 7 s
# rise, so a run pays about as much a minute as before while it lasts longer:
# the shop's prices still take hours to buy.
LAUNCH_PER_KG = [275.0, 686.0, 0.0]
LAUNCH_FORCE = [v * PLAYER_MASS for v in LAUNCH_PER_KG]
FLY_RATIO = 10
# First bounce: +16 m/s up, then 80 % of it at each bounce. Low beside the
# forward speed (about 44 m/s after the first landing), so that the hops have nearly
# died out when the forward speed falls below 5 m/s: the run ends crisply.
GROUND_REBOUND = 800.0 * PLAYER_MASS
DIVE_FORCE = -500.0 * PLAYER_MASS     # a dive drops the pair: -10 m/s at once
CAM_HEIGHT = 8.0
# Camera framing (docs/tuning.md): the pair's narrowest width across (both
# rag-dolls side by side, upright), the share of the screen's width it keeps
# in flight, and the screen lines it stays between (shares of the height from
# the top; the HUD takes the top 170 of 960 pixels).
PAIR_WIDTH = 1.15
FRAME_WIDTH = 0.13
FRAME_TOP = 0.2
FRAME_BOTTOM = 0.92
FRAME_DAMPING = 0.6
FOLLOW_OFFSET = [0, -1.5, -17.0]  # from the follow point at CAM_HEIGHT
LAUNCH_TILT = 12.0  # degrees up
# During the rise the launch camera draws back (its follow offset goes to
# -55 m) to show the climb, but no further than keeps the pair this share
# of the screen's width.
RISE_FRAME_WIDTH = 0.11
TRIGGER_HEIGHT = 1400.0
# Road triggers and road ends are 8 m along the road, so that a pair at the
# fast roads' 300 m/s (6 m a physics step) never passes one between two steps.
TRIGGER_WIDTH = 8.0  # road triggers and road ends reach above the top of the rise
# Along each 100 m segment: the road trigger near its start (entering it lays
# the segment ahead and removes the oldest), then a road end every 10 m.
# During the rise at the high elastic levels the counted distance runs up to
# about 480 m/s beside the pair's 55 m/s, so it crosses a 100 m window while
# the pair flies about 11 m: with a road end every 10 m every launch, of any
# grade, meets one inside the window (with one every 50 m a Perfect launch
# of a given level met the window always or never). The start segment's
# trigger stands ahead of the pair's start, 25 m in.
ROAD_TRIGGER_X = 3.0
START_TRIGGER_X = 25.0
ROAD_END_XS = tuple(5.0 + 10.0 * i for i in range(10))
# Rebound pads' triggers along the road (width, height), the same on every
# road level: wide and tall enough that a pair in full flight chains a pad
# every 20 m at any speed.
PAD_SIZE = {1: (10.0, 8.0), 2: (10.0, 8.0), 3: (10.0, 8.0)}
# Height of the pads' triggers above the road, by road level. They start
# higher than a pair whose chain has broken hops, so that a chain, once
# broken, stays broken.
PAD_FLOOR = {1: 2.8, 2: 2.8, 3: 2.8}
# The fast roads: past 3000 m (the glacier) and past 6000 m (the meadow
# again) pad runs with booster arches (Booster), each the forward speed
# times BOOST, up to the road's top speed (a pair already that fast keeps its
# speed): from the 15 m/s of the first pad a chain reaches the glacier's top
# within about three segments and the meadow's at the change. One segment of
# each set has a tower of crates across the road, WALL_HEIGHT tall, which
# ends a run that flies into it (a chain passes above it or not as its hops
# fall): most chains end on the glacier, and a few go on to 12000 m.
BOOST = 1.6
BOOST_TOP = {1: 300.0, 2: 20.0, 3: 200.0}
BOOST_LIFT = 0.0
BOOST_FLOOR = 1.4  # like the pads': never a pair sliding to its stop
BOOST_HEIGHT = 20.0
BOOST_WIDTH = 8.0
WALL_HEIGHT = {1: 6.0, 3: 6.0}
# The headwind arch over the desert's open water: a pair faster than
# BRAKE_FROM (only one back from the fast roads, past 12000 m, is: the pads
# never take a pair past 21 m/s, and the first landing comes at 44 m/s) keeps
# BRAKE of its speed and drops into the water, so that the run ends soon
# after the change at 12000 m.
BRAKE = 0.02
BRAKE_FROM = 45.0

PALETTES = {
    1: {"road": "#5B6270", "verge": "#6CC24A", "stripe": "#F5F5F0", "tree": "#2E9E4F", "trunk": "#8B5A2B",
        "pad": "#29B6F6", "spring": "#FFD54F", "target": "#EF5350", "crate": "#C68642", "soft": "#F8BBD0",
        "deco": "#FFFFFF"},
    2: {"road": "#D8B377", "verge": "#E9C98F", "stripe": "#FFF3D6", "tree": "#4CAF50", "trunk": "#A1887F",
        "pad": "#26C6DA", "spring": "#FF7043", "target": "#AB47BC", "crate": "#8D6E63", "soft": "#FFCC80",
        "deco": "#FFE082"},
    3: {"road": "#B3C7E6", "verge": "#F2F7FF", "stripe": "#5C6BC0", "tree": "#1B5E20", "trunk": "#6D4C41",
        "pad": "#7E57C2", "spring": "#80DEEA", "target": "#FF8A65", "crate": "#90CAF9", "soft": "#FFFFFF",
        "deco": "#B2EBF2"},
}

# ------------------------------------------------------------------ props
# Each prop is a parent (unscaled, so that the scale punch writes back what it
# read) with its tagged trigger as a child; the child order is what the run
# expects of each kind.


def rebound_pad(x, pal, z=0.0, size=(3.5, 5.0), level=1, floor=1.4):
    return obj("ReboundPad", pos=(x, ROAD_TOP, z), comps=[comp("Rebound", {"reboundForce": 660.0})], children=[
        # The trigger starts above a sliding pair: a pad acts on a pair in
        # the air, never on one creeping along the road to its stop.
        box_trigger("ReboundTrigger", "Rebound", (0, floor + size[1] / 2, 0), (size[0], size[1], 8)),
        # child 1: the spring, shown again 0.6 s after every hit
        obj("Spring", children=[
            part("Coil", f"pad.glb#Spring{level}", WHITE, (0, 0.35, 0), (1, 1, 1)),
        ]),
        obj("Pad", children=[
            part("Base", f"pad.glb#Pad{level}", WHITE, (0, 0, 0), (1, 1, 1)),
        ]),
    ])


def booster(x, level, brake=False):
    """An arch over the road with glowing chevrons: flown through, it speeds
    the pair up; a brake's chevrons point back, and it slows a pair that is
    faster than the pads ever make it."""
    arch_id = uid("boosterArch")
    glow = {1: "#FFD54F", 2: "#FF7043", 3: "#4DD0E1"}[level]
    lean = -35 if brake else 35
    fields = ({"boost": BRAKE, "minSpeed": BRAKE_FROM} if brake else
              {"boost": BOOST, "maxSpeed": BOOST_TOP[level], "lift": BOOST_LIFT})
    frame = {1: "#5D4037", 2: "#6D4C41", 3: "#37474F"}[level]
    # A gantry: a post beyond the road and a beam over it, above the pads'
    # flight; the chevrons on the post, behind a pair passing through.
    top = BOOST_FLOOR + BOOST_HEIGHT * 0.8
    return obj("Headwind" if brake else "Booster", pos=(x, ROAD_TOP, 0), children=[
        obj("BoostTrigger", tag="Boost", pos=(0, BOOST_FLOOR + BOOST_HEIGHT / 2, 0), comps=[
            comp("BoxCollider", {"isTrigger": True, "size": [BOOST_WIDTH, BOOST_HEIGHT, 8]}),
            comp("Booster", dict(fields, arch="@" + arch_id)),
        ]),
        obj("Arch", id=arch_id, children=[
            part("Post", "box", frame, (0, top / 2, 4.8), (0.7, top, 0.7)),
            part("Beam", "box", frame, (0, top, 0.6), (0.8, 0.8, 9.0)),
        ] + [part(f"Chevron{i}_{k}", "box", glow, (-1.0 + 1.0 * i, y + 0.55 * sign, 4.3), (0.3, 1.6, 0.1),
                  euler=(0, 0, lean * sign), material="@Glow", shadow=False)
             for k, y in enumerate((5.0, 10.0)) for i in range(3) for sign in (1, -1)]),
    ])


def strike_target(x, y, pal, z=0.0, level=1):
    return obj("StrikeTarget", pos=(x, y, z), comps=[
        # Knocked down, it may come to lie against the pair: it settles quickly,
        # so that the two can sleep together and the run can end.
        comp("RigidBody", {"mass": 2.0, "useGravity": False, "isKinematic": False, "drag": 0.1,
                           "sleepVelocity": 1.5, "sleepAngularVelocity": 2.0, "sleepTime": 0.5}),
        comp("BoxCollider", {"size": [1.4, 1.4, 1.4], "isTrigger": False}, enabled=False),
    ], children=[
        box_trigger("StrikeTrigger", "Strike", (0, 0, 0), (2.0, 2.0, 8)),
        obj("Body", children=[
            part("Board", f"target.glb#Target{level}", WHITE, (0, 0, 0), (1, 1, 1)),
        ]),
        # child 2: pops at the hit
        obj("Pop", children=[part("Star", "target.glb#Star", WHITE, (0, 1.0, 0), (1, 1, 1))]),
    ])


def breakable_crate(x, pal, z=0.0, level=1):
    pieces_id = uid("cratePieces")
    pieces = []
    for i, (px, py, pz) in enumerate([(a, b, c) for a in (-0.38, 0.38) for b in (0.38, 1.12) for c in (-0.38, 0.38)]):
        pieces.append(part(f"Piece{i}", f"crate.glb#Piece{level}", WHITE, (px, py, pz), (0.7, 0.7, 0.7), extra=[
            comp("RigidBody", {"mass": 0.3, "useGravity": False, "isKinematic": True, "drag": 0.2}),
            comp("MeshCollider", {"mesh": "box", "convex": True}, enabled=False),
        ]))
    return obj("BreakCrate", pos=(x, ROAD_TOP, z), comps=[
        comp("Break", {"fragment": "@" + pieces_id, "test": False, "force": 60.0}),
    ], children=[
        # child 0: the whole crate, switched off when it shatters
        obj("Crate", children=[
            part("Box", f"crate.glb#Crate{level}", WHITE, (0, 0.75, 0), (1, 1, 1)),
        ]),
        box_trigger("BreakTrigger", "Break", (0, 1.0, 0), (1.8, 2.0, 8)),
        obj("Pieces", id=pieces_id, children=pieces),
    ])


def crate_tower(x, level, height):
    """A stack of crates across the road, `height` metres tall: a pair that
    flies into it shatters it and its run ends there."""
    pieces_id = uid("towerPieces")
    n = max(1, int(round(height / 1.5)))
    pieces = []
    for i in range(n):
        for j, pz in enumerate((-0.38, 0.38)):
            pieces.append(part(f"Piece{i}_{j}", f"crate.glb#Piece{level}", WHITE, (0, 0.75 + 1.5 * i, pz), (1.0, 1.0, 1.0),
                               extra=[comp("RigidBody", {"mass": 0.3, "useGravity": False, "isKinematic": True, "drag": 0.2}),
                                      comp("MeshCollider", {"mesh": "box", "convex": True}, enabled=False)]))
    return obj("CrateTower", pos=(x, ROAD_TOP, 0), comps=[
        comp("Break", {"fragment": "@" + pieces_id, "test": False, "force": 60.0}),
    ], children=[
        obj("Stack", children=[part(f"Box{i}", f"crate.glb#Crate{level}", WHITE, (0, 0.75 + 1.5 * i, 0), (1, 1, 1))
                               for i in range(n)]),
        box_trigger("BreakTrigger", "Break", (0, height / 2, 0), (3.0, height, 8)),
        obj("Pieces", id=pieces_id, children=pieces),
    ])


def soft_cushion(x, pal, z=0.0, level=1):
    return obj("SoftCushion", pos=(x, ROAD_TOP, z), children=[
        part("Cushion", f"cushion.glb#Cushion{level}", WHITE, (0, 0.7, 0), (1, 1, 1)),
        box_trigger("SoftTrigger", "Soft", (0, 1.0, 0), (2.4, 2.0, 8)),
        # child 2: the flag on top pops
        obj("Flag", pos=(0, 1.4, 0), children=[
            part("Pole", "cushion.glb#Flag", WHITE, (0, 0, 0), (1, 1, 1)),
        ]),
    ])


# ------------------------------------------------------------------ scenery


def tree(x, z, pal, h=1.0, level=1):
    return obj("Tree", pos=(x, ROAD_TOP, z), scale=(h, h, h), children=[
        part("Crown", f"tree.glb#Tree{level}", WHITE, (0, 0, 0), (1, 1, 1)),
    ])


def windmill(x, z, speed=1.5):
    return obj("Windmill", pos=(x, ROAD_TOP, z), children=[
        part("Tower", "windmill.glb#Tower", WHITE, (0, 0, 0), (1, 1, 1)),
        obj("Rotor", pos=(0, 10.2, -1.3), comps=[comp("WindmillRotate", {"rotateSpeed": speed})], children=[
            part("Blades", "windmill.glb#Rotor", WHITE, (0, 0, 0), (1, 1, 1)),
        ]),
    ])


def buoy(x, z, model="buoy.glb#Buoy"):
    return obj("Buoy", pos=(x, 0.1, z), comps=[comp("FloatOnSea", {"motionCycle": 0.6, "motionRange": 6.0})],
               children=[
                   part("Float", model, WHITE, (0, 0, 0), (1, 1, 1)),
               ])


def sky_star(x, y, z, color="#FFD740", scale=1.0):
    return obj("SkyStar", pos=(x, y, z), scale=(scale, scale, scale) if scale != 1.0 else None, comps=[comp("StarRotate", {"rotateSpeed": 2.0})], children=[
        part("Point", "cone", color, (0, 0, 0), (1.2, 1.6, 0.3), euler=(0, 0, 0), shadow=False),
        part("PointDown", "cone", color, (0, -0.8, 0), (1.2, 1.6, 0.3), euler=(180, 0, 0), shadow=False),
    ])


# ------------------------------------------------------------------ the climb
# What the pair passes on its way up and down during the launch: the launch
# is the same in every run (no dive is possible before the first bounce), so
# the arc below is where the pair flies, and what stands near it is passed in
# every run.


def launch_point(t):
    """Where the pair is t seconds after the launch (the force acts in one
    step of FIXED_STEP; gravity 9.81)."""
    vx = LAUNCH_PER_KG[0] * FLY_RATIO * FIXED_STEP
    vy = LAUNCH_PER_KG[1] * FLY_RATIO * FIXED_STEP
    return START_X + vx * t, 1.6 + vy * t - 4.905 * t * t


def bird(name, pos, scale=1.0, color="#37474F"):
    """A bird in flight: a body and two wings raised in a V."""
    k = scale
    return obj(name, pos=pos, scale=(k, k, k), children=[
        part("Body", "capsule", color, (0, 0, 0), (0.35, 0.6, 0.35), euler=(0, 0, 90), shadow=False),
        part("WingL", "box", color, (-0.55, 0.25, 0), (1.1, 0.08, 0.45), euler=(0, 0, 25), shadow=False),
        part("WingR", "box", color, (0.55, 0.25, 0), (1.1, 0.08, 0.45), euler=(0, 0, -25), shadow=False),
    ])


def hot_air_balloon(name, pos, color, scale=1.0, stripe="#FFFFFF"):
    k = scale
    return obj(name, pos=pos, scale=(k, k, k), children=[
        part("Envelope", "sphere", color, (0, 0, 0), (5, 6, 5)),
        part("Band", "cylinder", stripe, (0, -0.4, 0), (5.05, 0.8, 5.05)),
        part("Basket", "box", "#8D6E63", (0, -4.4, 0), (1.3, 1.0, 1.3)),
    ])


def cloud_bank(name, pos, width, color="#FFFFFF"):
    """A flat bank of cloud, `width` metres along the run."""
    puffs = []
    n = max(3, int(width // 9))
    for i in range(n):
        f = i / (n - 1) - 0.5
        s_ = 9 + 4 * ((i * 7) % 3)
        puffs.append(part(f"Puff{i}", "sphere", color, (f * width, ((i * 5) % 3) * 1.2, ((i * 3) % 4) * 2.0),
                          (s_ * 1.6, s_ * 0.55, s_), material="@Cloud", shadow=False))
    return obj(name, pos=pos, children=puffs)


def sky_prop(name, t, parts, dy=0.0, mass=0.5):
    """A thing in the air on the launch's arc that the pair knocks away as it
    passes: a strike prop (the trigger first, the body, then what pops)."""
    x, y = launch_point(t)
    return obj(name, pos=(x, y + dy, 0), comps=[
        # Light and small: knocked away faster than the pair flies, it never
        # comes back into the pair's way.
        comp("RigidBody", {"mass": mass, "useGravity": False, "isKinematic": False, "drag": 0.4}),
        comp("BoxCollider", {"size": [0.3, 0.3, 0.3], "isTrigger": False}, enabled=False),
    ], children=[
        box_trigger("StrikeTrigger", "Strike", (0, 0, 0), (6.0, 10.0, 8)),
        obj("Body", children=parts),
        obj("Pop", children=[part("Spark", "target.glb#Star", WHITE, (0, 2.5, 0), (1, 1, 1))]),
    ])


# Seconds after the launch at which the pair meets a prop in the air: a
# kite and two balloons on the way up, a shooting star at the top, a balloon
# and two flocks of birds on the way down.
SKY_PROPS = [
    ("Kite", 0.7, "#FFD54F"),
    ("Balloon", 2.0, "#FF7043"),
    ("Balloon", 4.0, "#AB47BC"),
    ("ShootingStar", 13.0, "#FFF59D"),
    ("Balloon", 24.0, "#26A69A"),
    ("BirdFlock", 26.5, "#37474F"),
    ("BirdFlock", 27.3, "#263238"),
]


def climb():
    """The things passed on the way up and down, by height: birds low down,
    hot-air balloons, then layers of cloud, then stars near the top; and the
    props in the air that the pair knocks away."""
    objs = []
    rise = RISE_TIME
    # Scenery beside the arc, behind the pair (the launch camera looks along
    # +Z from in front of it), a little above or below the pair's height at
    # that moment, so that each passes by within the picture.
    for i in range(60):
        t = 0.6 + i * (2 * rise - 1.5) / 59
        x, y = launch_point(t)
        side = 1 if i % 2 else -1
        if y < 160:
            for j in range(3):
                objs.append(bird(f"Bird{i}_{j}", (x + 6 + 2.2 * j, y + side * (4 + j), 14 + 3 * j), 1.2))
        elif y < 420:
            colours = ["#EF5350", "#42A5F5", "#66BB6A", "#FFCA28"]
            objs.append(hot_air_balloon(f"SkyBalloon{i}", (x + 10, y + side * 8, 30), colours[i % 4], 1.0))
        elif y < 760:
            objs.append(cloud_bank(f"CloudBank{i}", (x + 12, y + side * 10, 40), 60))
        else:
            for j in range(3):
                objs.append(sky_star(x - 10 + 12 * j, y + side * (6 + 5 * ((i + j) % 3)), 30 + 4 * j, scale=3.0))
    props = []
    for kind, t, colour in SKY_PROPS:
        if kind == "Balloon":
            parts = [hot_air_balloon("Craft", (0, 0, 0), colour, 0.6)]
        elif kind == "ShootingStar":
            parts = [sky_star(0, 0, 0, colour), part("Tail", "box", colour, (-3.0, 0.4, 0), (5.0, 0.25, 0.25),
                                                     material="@Glow", shadow=False)]
        elif kind == "Kite":
            parts = [part("Sail", "box", colour, (0, 0, 0), (3.2, 3.2, 0.1), euler=(0, 0, 45)),
                     part("Tail", "box", "#E53935", (0, -3.2, 0), (0.15, 3.0, 0.15))]
        else:
            parts = [bird(f"Bird{j}", (1.6 * j - 1.6, (j % 2) * 1.0, 0), 1.3, colour) for j in range(3)]
        props.append(sky_prop(kind, t, parts))
    return [obj("Climb", children=objs), obj("SkyProps", children=props)]


# ------------------------------------------------------------------ each road's country
# What stands behind each road level, so that the three read as three places
# at a glance: green hills behind the meadow road, dunes, red mesas and
# cacti behind the desert road, white peaks, ice floes and snow behind the
# glacier road.


def cactus(x, z, h=1.0):
    green = "#4E8F3A"
    return obj("Cactus", pos=(x, ROAD_TOP, z), scale=(h, h, h), children=[
        part("Stem", "capsule", green, (0, 1.6, 0), (0.7, 1.6, 0.7)),
        part("ArmL", "capsule", green, (-0.65, 1.9, 0), (0.4, 0.7, 0.4), euler=(0, 0, 35)),
        part("ArmR", "capsule", green, (0.6, 2.4, 0), (0.35, 0.6, 0.35), euler=(0, 0, -30)),
    ])


def country(level, seed):
    """The far scenery of one 100 m segment of road `level`."""
    k = seed
    out = []
    if level == 1:
        for i, (x, z, w, h) in enumerate([(10, 70, 60, 14), (60, 85, 80, 20), (95, 65, 50, 11)]):
            out.append(part(f"Hill{i}", "sphere", ["#7CB342", "#8BC34A", "#689F38"][(i + k) % 3],
                            (x, ROAD_TOP - h * 0.35, z), (w, h, w * 0.5), shadow=False))
    elif level == 2:
        for i, (x, z, w, h) in enumerate([(15, 60, 70, 9), (70, 75, 90, 12)]):
            out.append(part(f"Dune{i}", "sphere", ["#E6BE7E", "#D9A75F"][(i + k) % 2],
                            (x, ROAD_TOP - h * 0.3, z), (w, h, w * 0.45), shadow=False))
        for i, (x, z, w, h) in enumerate([(35 + 10 * (k % 3), 120, 26, 34), (85, 135, 18, 24)]):
            out.append(part(f"Mesa{i}", "box", "#B5562E", (x, ROAD_TOP + h / 2, z), (w, h, 14), shadow=False))
            out.append(part(f"MesaTop{i}", "box", "#C9703F", (x, ROAD_TOP + h + 0.5, z), (w + 2, 1.0, 15),
                            shadow=False))
        for i, x in enumerate((22, 57, 91)):
            out.append(cactus(x + 3 * (k % 2), 13 + 2 * (i % 2), 1.0 + 0.2 * ((i + k) % 3)))
    else:
        for i, (x, z, w, h) in enumerate([(20, 130, 60, 70), (70, 150, 80, 95), (100, 120, 50, 55)]):
            out.append(part(f"Peak{i}", "cone", "#ECEFF1", (x, ROAD_TOP + h / 2 - 4, z), (w, h, w * 0.6),
                            shadow=False))
            out.append(part(f"PeakRock{i}", "cone", "#90A4AE", (x + 3, ROAD_TOP + h * 0.3 - 4, z + 4),
                            (w * 1.1, h * 0.6, w * 0.6), shadow=False))
        for i, x in enumerate((30, 80)):
            out.append(part(f"Snowbank{i}", "sphere", "#FAFAFA", (x, ROAD_TOP - 0.5, 14), (14, 3, 6), shadow=False))
        for i, (x, z) in enumerate([(45, -30), (88, -45)]):
            out.append(part(f"Floe{i}", "box", "#E1F5FE", (x, 0.2, z), (9, 0.8, 6), euler=(0, 20 * i + 10, 0),
                            shadow=False))
    return out


# ------------------------------------------------------------------ road segments


def road_pieces(pal, gaps, level=1):
    """Road boxes (tag "Ground") over 0..100 with water gaps (start, end)."""
    pieces = []
    x = 0.0
    edges = sorted(gaps) + [(100.0, 100.0)]
    for (g0, g1) in edges:
        if g0 > x:
            length = g0 - x
            cx = x + length / 2
            pieces.append(obj("Road", pos=(cx, ROAD_TOP - 1.0, 0), tag="Ground", comps=[
                mesh(f"road.glb#Road{level}", WHITE),
                comp("BoxCollider", {"size": [1, 1, 1], "friction": 0.8}),
            ], scale=(length, 2.0, 10.0)))
            pieces.append(part("Verge", f"road.glb#Verge{level}", WHITE, (cx, ROAD_TOP - 1.05, 9.0), (length, 2.0, 8.0)))
            # The lane line: 10 m pieces of two dashes each, centred on the stretch.
            tiles = int(max(length - 2, 0) // 10)
            for k in range(tiles):
                pieces.append(part("Stripe", f"road.glb#Dashes{level}", WHITE,
                                   (cx + (k - (tiles - 1) / 2) * 10, ROAD_TOP + 0.01, -1.2), (1, 1, 1), shadow=False))
        x = max(x, g1)
    return pieces


def sea_stretch(length):
    """The solid sea (top at Y = 0) and its surface trigger, centred on 0."""
    return [
        obj("SeaGround", pos=(0, -5, 0), tag="SeaGround",
            comps=[comp("BoxCollider", {"size": [length, 10, 60], "friction": 0.5})]),
        obj("SeaSurface", pos=(0, 0, 0), tag="Sea",
            comps=[comp("BoxCollider", {"isTrigger": True, "size": [length, 0.45, 40]})]),
    ]


def segment(name, level, gaps=(), props=(), scenery=(), trigger_x=ROAD_TRIGGER_X):
    pal = PALETTES[level]
    children = road_pieces(pal, list(gaps), level)
    children.append(obj("Water", pos=(50, 0, 0), children=sea_stretch(100)))
    # The run expects the road trigger and the road ends as direct children
    # of the segment, the trigger first along the road.
    children.append(box_trigger("RoadTrigger", "RoadTrigger", (trigger_x, TRIGGER_HEIGHT / 2 - 20, 0),
                                (TRIGGER_WIDTH, TRIGGER_HEIGHT, 30)))
    for x in (x for x in ROAD_END_XS if x > trigger_x):
        children.append(box_trigger("RoadEnd", "RoadEnd", (x, TRIGGER_HEIGHT / 2 - 20, 0), (TRIGGER_WIDTH, TRIGGER_HEIGHT, 30)))
    for kind, *args in props:
        if kind == "pad":
            children.append(rebound_pad(args[0], pal, size=PAD_SIZE[level], level=level, floor=PAD_FLOOR[level]))
        elif kind == "target":
            children.append(strike_target(args[0], args[1], pal, level=level))
        elif kind == "crate":
            children.append(breakable_crate(args[0], pal, level=level))
        elif kind == "soft":
            children.append(soft_cushion(args[0], pal, level=level))
        elif kind == "boost":
            children.append(booster(args[0], level))
        elif kind == "brake":
            children.append(booster(args[0], level, brake=True))
        elif kind == "wall":
            children.append(crate_tower(args[0], level, args[1]))
    for kind, *args in scenery:
        if kind == "tree":
            children.append(tree(args[0], args[1], pal, args[2] if len(args) > 2 else 1.0, level))
        elif kind == "windmill":
            children.append(windmill(args[0], args[1]))
        elif kind == "buoy":
            children.append(buoy(args[0], args[1]))
        elif kind == "star":
            children.append(sky_star(args[0], args[1], args[2], pal["deco"]))
    children += country(level, len(name))
    return obj(name, children=children)


TREES = [("tree", 12, 9), ("tree", 33, 11, 1.3), ("tree", 58, 8.5, 0.9), ("tree", 81, 10.5, 1.2)]

PAD_RUN = [("pad", x) for x in range(8, 95, 20)]

LEVEL_SEGMENTS = {
    # The meadow road: the start, passed over in the launch's flight, and
    # again past 6000 m, a fast road (above) up to the change at 12000 m.
    1: [
        ("Meadow", dict(props=PAD_RUN + [("target", 52, 7), ("boost", 28), ("boost", 68)],
                        scenery=TREES + [("windmill", 45, 26), ("star", 60, 24, 14)])),
        ("Harbour", dict(gaps=[(55, 75)], props=PAD_RUN + [("target", 25, 11), ("boost", 38)],
                         scenery=[("buoy", 62, 2), ("buoy", 69, -3), ("tree", 15, 9), ("tree", 90, 10),
                                  ("star", 30, 30, 14)])),
        ("Farm", dict(props=PAD_RUN + [("target", 80, 4.5), ("boost", 18), ("boost", 58)],
                      scenery=TREES + [("windmill", 70, 24), ("windmill", 20, 30)])),
        ("Bridge", dict(gaps=[(72, 94)], props=PAD_RUN + [("target", 45, 13), ("wall", 50, WALL_HEIGHT[1])],
                        scenery=[("tree", 10, 9, 1.1), ("tree", 50, 10), ("buoy", 80, 1), ("star", 85, 20, 14)])),
    ],
    # The desert road: two of its three segments are pad runs, a pad every
    # 20 m, wide and tall enough that a pair in full flight (the pads speed it
    # up to about 20 m/s and keep it there) chains them, and catch a pair that
    # dives between them; the third is open water that ends a chain. The
    # high elastic levels fly over this road from the launch on: the chains
    # carry them on to the change at 3000 m, and a chain lasts about 5 of
    # these segments, so no run outlasts the two minutes it may take.
    2: [
        ("Dunes", dict(props=PAD_RUN + [("target", 40, 12)],
                       scenery=[("tree", 10, 10, 0.8), ("tree", 60, 9, 0.7), ("star", 40, 26, 14)])),
        ("Canyon", dict(props=PAD_RUN + [("target", 60, 12)],
                        scenery=[("windmill", 55, 26), ("star", 75, 28, 14)])),
        ("Oasis", dict(gaps=[(12, 94)], props=[("target", 45, 12), ("brake", 50)],
                       scenery=[("buoy", 35, 0), ("buoy", 55, -3), ("buoy", 78, 2), ("star", 60, 26, 14)])),
    ],
    # Past 3000 m: the glacier's ice run (the fast roads above).
    3: [
        ("Glacier", dict(props=PAD_RUN + [("target", 55, 8), ("boost", 28), ("boost", 68)],
                         scenery=[("tree", 12, 9), ("tree", 38, 10, 1.4), ("tree", 64, 8.5), ("star", 50, 32, 14)])),
        ("Fjord", dict(gaps=[(30, 60)], props=PAD_RUN + [("target", 42, 10), ("boost", 48)],
                       scenery=[("buoy", 40, 1), ("buoy", 48, -4), ("tree", 90, 10)])),
        ("Summit", dict(props=PAD_RUN + [("target", 60, 15), ("boost", 18), ("boost", 58)],
                        scenery=[("windmill", 40, 28), ("tree", 85, 9), ("star", 20, 26, 14)])),
        ("Serac", dict(gaps=[(20, 40)], props=PAD_RUN + [("target", 30, 6), ("wall", 50, WALL_HEIGHT[3])],
                       scenery=[("buoy", 32, 0), ("tree", 92, 9), ("star", 70, 30, 14)])),
    ],
}

# The segments laid at the start. The pair stands on "Start" ahead of its road
# trigger (entering a segment's trigger lays the segment after the one ahead:
# were the segment ahead laid at the start as well, it would be laid a second
# time on top of itself).
START_FIRST_X = -100.0
START_SEGMENTS = [
    # An empty stand-in behind the start: the oldest laid segment, which the
    # start segment's road trigger removes when it lays the one ahead.
    ("Behind", None),
    ("Start", dict(props=[("pad", 70)], scenery=TREES + [("windmill", 30, 24)], trigger_x=START_TRIGGER_X)),
]


# ------------------------------------------------------------------ the pair


def figure(prefix, model, hips_id, head_id=None):
    """A rag-doll figure: bones with capsules (the rag-doll builds its bodies
    from them) and the model's node of each bone on it (scripts/models/pair.py)."""
    def bone(name, pos, radius, height, pieces, bid=None):
        return obj(prefix + name, pos=pos, id=bid,
                   comps=[comp("CapsuleCollider", {"radius": radius, "height": height})], children=pieces)

    return [
        bone("Root", (0, 0, 0), 0.16, 0.4, [pair_part("Hips", model + "#Root")], bid=hips_id),
        bone("Chest", (0, 0.36, 0), 0.18, 0.5, [pair_part("Torso", model + "#Chest")]),
        bone("Head", (0, 0.78, 0), 0.15, 0.3, [pair_part("Face", model + "#Head")], bid=head_id),
        bone("ArmL", (-0.3, 0.4, 0), 0.07, 0.46, [pair_part("Arm", model + "#ArmL")]),
        bone("ArmR", (0.3, 0.4, 0), 0.07, 0.46, [pair_part("Arm", model + "#ArmR")]),
        bone("LegL", (-0.11, -0.36, 0), 0.08, 0.5, [pair_part("Leg", model + "#LegL")]),
        bone("LegR", (0.11, -0.36, 0), 0.08, 0.5, [pair_part("Leg", model + "#LegR")]),
    ]


def figure_animator(prefix, aid):
    # Waving while the pair waits; arms up and legs tucked for the jump.
    idle = limb_keys(prefix, 0.4, 0.0, 0.6, 25) + limb_keys(prefix, 0.4, 1.2, 1.2, 25)[:2]
    jump = [
        (f"{prefix}ArmL", 0.0, (-0.3, 0.4, 0), (0, 0, 0), (1, 1, 1)),
        (f"{prefix}ArmR", 0.0, (0.3, 0.4, 0), (0, 0, 0), (1, 1, 1)),
        (f"{prefix}ArmL", 0.3, (-0.3, 0.5, 0), (0, 0, -160), (1, 1, 1)),
        (f"{prefix}ArmR", 0.3, (0.3, 0.5, 0), (0, 0, 160), (1, 1, 1)),
        (f"{prefix}LegL", 0.0, (-0.11, -0.36, 0), (0, 0, 0), (1, 1, 1)),
        (f"{prefix}LegR", 0.0, (0.11, -0.36, 0), (0, 0, 0), (1, 1, 1)),
        (f"{prefix}LegL", 0.3, (-0.11, -0.3, 0), (-60, 0, 0), (1, 1, 1)),
        (f"{prefix}LegR", 0.3, (0.11, -0.3, 0), (-60, 0, 0), (1, 1, 1)),
    ]
    return animator({"Idle": ("", idle), "Jump": ("isJump", jump)}, looping=["Idle"], id=aid)


def speed_lines(lines):
    return comp("SpeedLines", {"body": "@player", "fadeSpeed": 6.0, "fullSpeed": 30.0, "lines": lines})


def player():
    pen_pieces = []
    for i, y in enumerate((-0.55, -0.2, 0.15, 0.5)):
        pen_pieces.append(part(f"PenPiece{i}", "cylinder", "#FFC107" if i % 2 else "#FF7043", (0, y, 0),
                               (0.22, 0.17, 0.22), extra=[
                                   comp("RigidBody", {"mass": 0.2, "useGravity": False, "isKinematic": True}),
                                   comp("MeshCollider", {"mesh": "cylinder", "convex": True}, enabled=False),
                               ]))
    # The man and the woman stand beside the pen before the wind-up; its
    # jump moves them to the fixed spots of the timing meter, which the rigs'
    # offsets turn into "on top of the pen".
    man = obj("Man", pos=(1.0, 1.8, 0.141), id="man",
              comps=[comp("Ragdoll", {"mass": 8.0}, id="manPuppet"), figure_animator("Man", "manAnim")],
              children=figure("Man", "man.glb", "manRoot", "manHead"))
    woman = obj("Woman", pos=(1.8, 1.85, 0.708), id="woman",
                comps=[comp("Ragdoll", {"mass": 7.0}, id="womanPuppet"), figure_animator("Woman", "womanAnim")],
                children=figure("Woman", "woman.glb", "womanRoot"))
    return obj("Player", id="player", tag="Player", pos=(START_X, 1.6, 0), comps=[
        comp("RigidBody", {"mass": PLAYER_MASS, "drag": 0.0, "angularDrag": 0.05, "useGravity": False,
                           "isKinematic": False, "freezeRotation": True, "continuousCollision": True,
                           "sleepVelocity": SLEEP_VELOCITY, "sleepTime": SLEEP_TIME}),
        comp("CapsuleCollider", {"radius": 0.5, "height": 1.02, "direction": 1, "friction": PLAYER_FRICTION}),
        comp("PlayerController", {
            "flyRatio": FLY_RATIO,
            "firstFlyForce": LAUNCH_FORCE,
            "firstRiseTime": RISE_TIME,
            "minDistanceDifference": 10,
            "diveForce": DIVE_FORCE,
            "groundReboundForece": GROUND_REBOUND,
            "firstFlyCam": "@firstFlyCam",
            "followCam": "@followCam",
            "camFollowPoint": "@camFollowPoint",
            "deadCamFollowPoint": "@deadCamFollowPoint",
            "fakeBackground": "@fakeBackground",
            "skyboxMat": ["@Sky1", "@Sky2", "@Sky3"],
            "starSprite": "@stars",
            "camHeight": CAM_HEIGHT,
            "particle": "@hitEffect",
            "groundParticle": "@groundDust",
            "easeCurveIn": [[0, 0], [1, 1]],
            "easeCurveOut": [[0, 0], [1, 1]],
            "head": "@manHead",
            "trail": "@trail",
            "resultPanel": "@resultPanel",
            "resultMoneyText": "@resultMoneyText",
            "runwayAsset": "@roadLevel1",
            "runwayParent": "@runways",
            "combo": "@combo",
            "progressBar": "@progressBar",
            "whiteBG": "@whiteOut",
            "firstFlySmoke": "@smoke",
            "lineRender": "@speedLines",
            "characterData": "@shop",
            "womanPuppet": "@womanPuppet",
            "manPuppet": "@manPuppet",
            "deadGroupCam": "@deadGroupCam",
            "manRoot": "@manRoot",
            "spray": "@splash",
            "pen": "@pen",
        }, id="pc"),
        # The run's sounds, after the controller: it hears each contact once the run has met it.
        comp("RunSounds", {"meter": "@spin", "shop": "@shop", "coins": "@coinTweenPanel",
                           "effects": "@runEffects", "wind": "@runWind"}),
        # The look of the hard moments: the camera's knock, dust, the trail, the squash.
        comp("RunJuice", {"dust": "@landingDust", "trail": "@speedTrail"}),
    ], children=[
        # child 0 and its child 0 (the trail): switched on by the launch; the
        # speed lines once the launch is over. Both are streaks behind the pair,
        # turned along its motion and faded with its speed (SpeedLines): none
        # behind a pair at rest.
        obj("Effects", children=[
            obj("Trail", id="trail", active=False, comps=[speed_lines(["@streak0", "@streak1"])], children=[
                part("Streak", "box", "#FFFFFF", (-1.6, 0, 0.2), (2.4, 0.08, 0.08), material="@Glow", shadow=False,
                     id="streak0"),
                part("Streak2", "box", "#FFFFFF", (-1.3, 0.35, 0.2), (1.8, 0.06, 0.06), material="@Glow",
                     shadow=False, id="streak1"),
            ]),
            obj("SpeedLines", id="speedLines", active=False, comps=[speed_lines(["@speedLine"])], children=[
                part("Line", "box", "#B3E5FC", (-2.2, -0.3, 0.3), (3.0, 0.05, 0.05), material="@Glow", shadow=False,
                     id="speedLine"),
            ]),
        ]),
        obj("Pen", id="pen", pos=(-0.07, 0.2, 0.178), comps=[
            # Squeezed during the wind-up, released at the launch.
            animator({"Wind": ("", [
                ("PenBody", 0.0, (0, -0.05, 0), (0, 0, 0), (0.2, 0.55, 0.2)),
                ("PenBody", 1.6, (0, -0.2, 0), (0, 0, 0), (0.26, 0.32, 0.26)),
                ("PenBody", 2.0, (0, 0.05, 0), (0, 0, 0), (0.18, 0.7, 0.18)),
                ("PenBody", 2.3, (0, -0.05, 0), (0, 0, 0), (0.2, 0.55, 0.2)),
            ])}, id="penAnim"),
            comp("Break", {"fragment": "@penPieces", "test": False, "force": 40.0}),
        ], children=[
            part("PenBody", "pen.glb#PenBody", WHITE, (0, -0.05, 0), (0.2, 0.55, 0.2)),
            part("PenCap", "pen.glb#PenCap", WHITE, (0, 0.62, 0), (1, 1, 1)),
            obj("PenPieces", id="penPieces", children=pen_pieces),
        ]),
        obj("ManRig", pos=(-1.307, -2.2, -0.14), children=[man]),
        obj("WomanRig", pos=(-1.494, -2.16, -0.42), children=[woman]),
    ])


def giant():
    # The fling: the right arm winds back and swings over in the two seconds
    # between the tap and the launch.
    fling = animator({"Fling": ("", [
        ("ArmR", 0.0, (2.3, 9.3, 0), (0, 0, 35), (1, 1, 1)),
        ("ArmR", 1.3, (2.3, 9.3, 0), (0, 0, 80), (1, 1, 1)),
        ("ArmR", 2.0, (2.3, 9.3, 0), (0, 0, -110), (1, 1, 1)),
        ("ArmR", 2.6, (2.3, 9.3, 0), (0, 0, -60), (1, 1, 1)),
        ("Body", 0.0, (0, 7.5, 0), (0, 0, 0), (3.6, 5.0, 2.2)),
        ("Body", 1.3, (0, 7.3, 0), (0, 0, 8), (3.6, 5.0, 2.2)),
        ("Body", 2.0, (0, 7.5, 0), (0, 0, -10), (3.6, 5.0, 2.2)),
    ])}, id="giantAnim")
    return obj("Giant", pos=(1.5, ROAD_TOP, 5.0), comps=[fling], children=[
        # The model's nodes (scripts/models/giant.py); Body keeps the scale the wind-up keys.
        part("Legs", "giant.glb#Legs", WHITE, (0, 2.5, 0), (1, 1, 1)),
        part("Body", "giant.glb#Body", WHITE, (0, 7.5, 0), (3.6, 5.0, 2.2)),
        part("Head", "giant.glb#Head", WHITE, (0, 11.0, 0), (1, 1, 1)),
        obj("ArmL", pos=(-2.3, 9.3, 0), euler=(0, 0, -20), children=[
            part("Arm", "giant.glb#ArmL", WHITE, (0, 0, 0), (1, 1, 1)),
        ]),
        obj("ArmR", pos=(2.3, 9.3, 0), euler=(0, 0, 35), children=[
            part("Arm", "giant.glb#ArmR", WHITE, (0, 0, 0), (1, 1, 1)),
        ]),
    ])


# ------------------------------------------------------------------ world


def materials():
    def sky(name, tint, horizon, ground):
        return {"name": name, "shader": "sky", "floats": {"_Exposure": 1.6, "_Rotation": 0.0},
                "colors": {"_SkyTint": hexcol(tint), "_HorizonColor": hexcol(horizon), "_GroundColor": hexcol(ground)}}
    return [
        sky("Sky1", "#3F8FD9", "#A9D8F0", "#5A7A8C"),
        sky("Sky2", "#E08A4E", "#F6D08C", "#8C6A4A"),
        sky("Sky3", "#2A3A78", "#8E9AD6", "#44506E"),
        {"name": "Glow", "shader": "unlit", "color": [1, 1, 1, 1]},
        {"name": "Water", "shader": "lit", "color": hexcol("#1E88E5"), "floats": {"_Smoothness": 0.8, "_Waves": 1.0}},
        {"name": "WhiteFlash", "shader": "transparent", "color": [1, 1, 1, 0]},
        {"name": "Cloud", "shader": "unlit", "color": hexcol("#FFFFFF", 0.9), "floats": {"_Emission": 0.6}},
    ]


def world_objects():
    objs = []
    # Where the giant stands, behind the launch pad.
    objs.append(obj("StartIsland", pos=(-40, ROAD_TOP - 1.0, 2), tag="Ground", scale=(80, 2.0, 26), comps=[
        mesh("box", "#7CB342"), comp("BoxCollider", {"size": [1, 1, 1], "friction": 0.8})]))
    objs.append(obj("LaunchPad", pos=(START_X, ROAD_TOP + 0.15, 0), comps=[
        mesh("cylinder", "#FFEE58"), comp("BoxCollider", {"size": [1, 1, 1]})], scale=(2.6, 0.15, 2.6)))
    objs.append(giant())
    objs.append(player())
    # The sea: the water seen everywhere, and under the start the solid
    # "SeaGround" with its surface trigger; each road segment brings its own
    # stretch of both (the physics keeps to bodies of a sensible size).
    # It reaches 1200 m to either side, twice the fog's end, so that far off it
    # fades into the fog instead of ending in a line below the horizon.
    objs.append(part("Sea", "box", "#1E88E5", (20000, -10.05, 0), (41000, 20, 2400), material="@Water", shadow=False))
    objs.append(obj("StartSea", pos=(-150, 0, 0), children=sea_stretch(300)))
    # The laid road: the segments at the start, the first at START_FIRST_X;
    # the road triggers lay the rest.
    runways = []
    for i, (name, spec) in enumerate(START_SEGMENTS):
        s = segment(name, 1, **spec) if spec is not None else obj(name)
        s["position"] = [START_FIRST_X + i * 100.0, 0, 0]
        runways.append(s)
    objs.append(obj("Runways", id="runways", comps=[comp("Runway", {"runway": []}, enabled=False)],
                    children=runways))
    # Scenery near the start: boats bobbing on the sea, drifting sky objects.
    objs.append(obj("Harbour", children=[
        obj("Boat", pos=(-20, 0.1, -14), comps=[comp("FloatOnSea", {"motionCycle": 0.5, "motionRange": 5.0})],
            children=[
                part("Hull", "box", "#D84315", (0, 0.3, 0), (5.0, 0.8, 1.8)),
                part("Cabin", "box", "#FFFFFF", (0.5, 1.1, 0), (1.8, 1.0, 1.4)),
                part("Mast", "cylinder", "#795548", (-1.2, 2.2, 0), (0.12, 2.0, 0.12)),
            ]),
        obj("Boat", pos=(40, 0.1, 24), comps=[comp("FloatOnSea", {"motionCycle": 0.7, "motionRange": 4.0})],
            children=[
                part("Hull", "box", "#FDD835", (0, 0.3, 0), (4.0, 0.7, 1.6)),
                part("Sail", "cone", "#FFFFFF", (0, 2.0, 0), (2.0, 3.0, 0.1)),
            ]),
        buoy(-8, -9, "buoy.glb#BuoyYellow"),
    ]))
    objs.append(obj("SkyObjects", comps=[comp("SkyBackground", {
        "balloon": "@balloon", "plane": "@plane", "rocket": "@rocket", "spaceShuttle": "@spaceShuttle",
        "satellite": "@satellite", "spaceStation": "@spaceStation"})], children=[
        obj("Balloon", id="balloon", pos=(-10, 28, 30), children=[
            part("Envelope", "sphere", "#FF7043", (0, 0, 0), (5, 6, 5)),
            part("Basket", "box", "#8D6E63", (0, -4.2, 0), (1.2, 1.0, 1.2)),
        ]),
        obj("Plane", id="plane", pos=(-60, 45, 60), euler=(0, 90, 0), children=[
            part("Fuselage", "capsule", "#ECEFF1", (0, 0, 0), (1.2, 3.0, 1.2), euler=(90, 0, 0)),
            part("Wing", "box", "#90A4AE", (0, 0, 0.5), (9.0, 0.2, 1.6)),
            part("Tail", "box", "#E53935", (0, 1.0, -2.6), (0.2, 1.6, 1.0)),
        ]),
        obj("Rocket", id="rocket", pos=(90, 60, 120), children=[
            part("Hull", "cylinder", "#FFFFFF", (0, 0, 0), (1.6, 4.0, 1.6)),
            part("Nose", "cone", "#E53935", (0, 4.8, 0), (1.6, 1.6, 1.6)),
            part("Flame", "cone", "#FFAB00", (0, -4.8, 0), (1.2, 1.8, 1.2), euler=(180, 0, 0), material="@Glow"),
        ]),
        obj("SpaceShuttle", id="spaceShuttle", pos=(-30, 130, 150), euler=(0, 90, 0), children=[
            part("Body", "capsule", "#FAFAFA", (0, 0, 0), (1.6, 4.0, 1.6), euler=(90, 0, 0)),
            part("Wings", "box", "#455A64", (0, -0.4, -1.0), (6.0, 0.2, 3.0)),
        ]),
        obj("Satellite", id="satellite", pos=(60, 170, 160), children=[
            part("Core", "box", "#B0BEC5", (0, 0, 0), (1.6, 1.6, 1.6)),
            part("Panels", "box", "#1565C0", (0, 0, 0), (9.0, 0.1, 2.0)),
        ]),
        obj("SpaceStation", id="spaceStation", pos=(140, 200, 200), children=[
            part("Ring", "cylinder", "#CFD8DC", (0, 0, 0), (14, 0.6, 14)),
            part("Hub", "sphere", "#90A4AE", (0, 0, 0), (4, 4, 4)),
        ]),
    ]))
    # The best distance on the course (BestDistance moves its X to where the
    # counted distance reaches the best): a gold post beyond the road with a
    # flag and a star, and a thin beam of light up into the sky so that a pair
    # passing high above still sees it. All of it stands behind the pair, and
    # nothing of it collides.
    objs.append(obj("BestMarker", id="bestMarker", pos=(START_X, ROAD_TOP, 0), children=[
        part("Beam", "box", hexcol(UI["gold"], 0.45), (0, 150, 6.6), (0.5, 300, 0.5), material="@Glow", shadow=False),
        part("Post", "cylinder", UI["gold"], (0, 4.5, 6.0), (0.35, 4.5, 0.35)),
        part("Flag", "box", UI["gold"], (-1.6, 7.9, 6.0), (3.0, 1.6, 0.12), material="@Glow", shadow=False),
        part("FlagStripe", "box", UI["ink"], (-1.6, 7.9, 5.92), (3.0, 0.35, 0.04), shadow=False),
        obj("Star", pos=(0, 9.8, 6.0), comps=[
            comp("SpriteRenderer", {"sprite": "star", "color": hexcol(UI["gold"]), "size": [1.6, 1.6]})]),
    ]))
    # The stars faded in during the launch rise: a field of small stars above
    # the top of the rise, so that they stand in the sky and never over the sea.
    objs += climb()
    top_x, top_y = launch_point(RISE_TIME)
    objs.append(obj("Stars", id="stars", pos=(top_x, top_y + 60, 160), comps=[
        comp("SpriteRenderer", {"sprite": "starfield", "color": [1, 1, 1, 0], "size": [260, 150]})]))
    # The backdrop that rides along during the launch rise.
    clouds = []
    for i, (cx, cy, s) in enumerate([(-18, 14, 9), (0, 7, 10), (16, 18, 8), (-6, 30, 10), (20, 9, 9)]):
        clouds.append(part(f"Cloud{i}", "sphere", "#FFFFFF", (cx, cy, 0), (s * 1.8, s, s * 0.6),
                           material="@Cloud", shadow=False))
    # Layers of cloud up to the top of the rise. The backdrop climbs with the
    # pair to the height of -firstFlyHeight (98 m at the top spring pen level,
    # 240 m at the first): the higher the spring pen, the less it climbs and
    # the more layers the pair leaves below it.
    for k, ly in enumerate((90, 170, 260, 360, 470, 590, 720, 860)):
        for j, cx in enumerate((-26, 2, 28)):
            sz = 8 + (k + j) % 3 * 2
            clouds.append(part(f"Layer{k}_{j}", "sphere", "#F5F9FF", (cx, ly + (j % 2) * 6, 0),
                               (sz * 2.2, sz * 0.7, sz * 0.8), material="@Cloud", shadow=False))
    # The clouds stand well behind the road, so that after the rise they drift
    # small above the horizon and leave the far sea to the fog.
    objs.append(obj("FakeBackground", id="fakeBackground", active=False, pos=(START_X + 15, 0, 90), children=[
        obj("CloudLayer", children=clouds),
    ]))
    objs.append(obj("Smoke", id="smoke", active=False, pos=(START_X, ROAD_TOP + 0.4, 0), children=[
        part(f"Puff{i}", "sphere", "#ECEFF1", p, (1.3, 1.0, 1.3), material="@Cloud", shadow=False)
        for i, p in enumerate([(-0.8, 0, 0), (0.8, 0.1, 0.3), (0, 0.4, -0.5), (0.2, -0.1, 0.8)])
    ]))
    # Cameras. Before the launch the scene's main camera films the start; the
    # launch switches it off and the launch rig on: the launch camera follows
    # the pair, the flight camera (priority raised to 100 at the end of the
    # launch) follows the follow point, and the rig's own camera is the one
    # the live virtual camera places from then on.
    objs.append(obj("Main Camera", id="mainCamera", tag="MainCamera", pos=(4.0, 7.5, -24.0), euler=(4, 0, 0),
                    comps=[comp("Camera", {"fieldOfView": 50.0, "nearClip": 0.3, "farClip": 1500.0,
                                           "background": hexcol("#87CEEB")})]))
    # Both virtual cameras frame the pair (the two rag-dolls' colliders): the
    # launch camera looks up a little, so that the horizon sits low and the sea
    # keeps to the lower third during the rise; the flight camera moves in
    # whenever the lens widens, so that the pair keeps FRAME_WIDTH of the
    # screen's width, and turns up when a bounce would carry the pair under
    # the HUD (the top FRAME_TOP of the screen), easing back level after it.
    pair = ["@man", "@woman"]
    objs.append(obj("FirstFlyCam", id="firstFlyCamObject", active=False, pos=(START_X, 4.6, -17.9), comps=[
        comp("VirtualCamera", {"priority": 20, "follow": "@player", "fieldOfView": 55.0,
                               "followOffset": [0, 3.0, -17.9], "frameTargets": pair, "frameTilt": LAUNCH_TILT,
                               "frameWidth": RISE_FRAME_WIDTH, "frameSize": PAIR_WIDTH,
                               "frameTop": FRAME_TOP, "frameBottom": FRAME_BOTTOM, "frameDamping": FRAME_DAMPING},
             id="firstFlyCam"),
    ], children=[
        obj("FollowCam", id="followCamObject", comps=[
            comp("VirtualCamera", {"priority": 10, "follow": "@camFollowPoint", "fieldOfView": 50.0,
                                   "followOffset": FOLLOW_OFFSET, "frameTargets": pair,
                                   "frameWidth": FRAME_WIDTH, "frameSize": PAIR_WIDTH,
                                   "frameTop": FRAME_TOP, "frameBottom": FRAME_BOTTOM,
                                   "frameDamping": FRAME_DAMPING}, id="followCam"),
        ]),
        obj("DeadGroupCam", id="deadGroupCamObject", comps=[
            comp("VirtualCamera", {"priority": 1, "follow": "@deadCamFollowPoint", "fieldOfView": 50.0,
                                   "followOffset": [0, 2.0, -20.0]}, id="deadGroupCam"),
        ]),
        obj("Flight Camera", id="flightCamera", tag="MainCamera", comps=[
            comp("Camera", {"fieldOfView": 55.0, "nearClip": 0.3, "farClip": 1500.0,
                            "background": hexcol("#87CEEB")})]),
    ]))
    objs.append(obj("CamFollowPoint", id="camFollowPoint", pos=(START_X, CAM_HEIGHT, 1.77)))
    objs.append(obj("DeadCamFollowPoint", id="deadCamFollowPoint", pos=(START_X, 2, 0)))
    return objs


# ------------------------------------------------------------------ UI


# The picture on each upgrade button (drawn by the front end, docs/rendering.md).
UPGRADE_ICONS = {"SpringPen": "spring", "ElasticForce": "elastic", "StandbyReward": "clock"}


def upgrade_group(key, label, icon_color, x, price, shop_call):
    lower = key[0].lower() + key[1:]
    # The arrow is child 0 of the button's parent; the shop bobs its local Y
    # to 115, so it rests a little below that, just above the button.
    # The cards keep low, so that the play button above them stays below the
    # giant's boots at every screen shape (tests/app/main_scene_layout_test.cpp).
    return ui(f"{key}Group", anchor=(0.5, 0), pos=(x, 210), size=(300, 340), children=[
        ui(f"{key}Arrow", anchor=(0.5, 1), pos=(0, 95), size=(80, 80), scale=(0, 0, 0), euler=(0, 0, 180),
           comps=[image("arrow", UI["gold"])]),
        ui(f"{key}Button", pos=(0, -20), size=(290, 290), comps=[
            image("button", icon_color), button([f"@shop.{shop_call}"], interactable=False)], children=[
            ui(f"{key}Icon", pos=(0, 55), size=(110, 110), comps=[image(UPGRADE_ICONS[key], "#FFFFFF", 0.95)]),
            ui(f"{key}Name", pos=(0, -30), size=(280, 60), comps=[text(label, 40, "#FFFFFF")]),
            ui(f"{key}MoneyText", pos=(20, -92), size=(220, 60), comps=[text(str(price), 46, "#FFF1A8", id=f"{lower}MoneyText")]),
            ui(f"{key}CoinIcon", pos=(-95, -92), size=(44, 44), comps=[image("coin")]),
        ]),
        ui(f"{key}LevelText", anchor=(0.5, 1), pos=(0, -10), size=(280, 56),
           comps=[text("LV.1", 44, "#FFFFFF", id=f"{lower}LevelText")]),
    ])


def main_canvas():
    # Spin dial: a fan of thin bars for each band, widest first.
    fan = []
    for zone, half, color in (("Bad", 60, "#E53935"), ("Good", 45, "#FDD835"), ("Amazing", 24, "#7CB342"),
                              ("Perfect", 8, "#00E676")):
        a = -half
        i = 0
        while a <= half + 1e-6:
            fan.append(ui(f"{zone}Band{i}", pos=(0, 0), size=(26, 260), pivot=(0.5, 0), euler=(0, 0, a),
                          comps=[image("white", color)]))
            a += 4
            i += 1

    labels = []
    for name, color in (("Perfect", "#00E676"), ("Amazing", "#76FF03"), ("Good", "#FFEB3B"), ("Bad", "#FF8A65")):
        labels.append(ui(name, pos=(0, 0), size=(700, 160), scale=(0, 0, 1),
                         comps=[text(name.upper() + "!", 110, color, outline=10, shadow=8)]))

    return obj("Canvas", id="mainCanvas", tag="MainCanvas", comps=[
        comp("Canvas", {"renderMode": "overlay", "referenceSize": [1080, 1920], "sortingOrder": 0}),
    ], children=[
        # --- top bar: money, sound, vibration
        ui("TopBar", anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), size=(0, 220), children=[
            ui("MoneyBack", pos=(0, 0), size=(420, 100), comps=[image("panel", UI["ink"], 0.7)]),
            ui("TotalCoinPos", id="totalCoinPos", pos=(-150, 0), size=(70, 70), comps=[image("coin")]),
            ui("TotalMoneyText", pos=(40, 0), size=(300, 90), comps=[text("0", 64, UI["gold"], id="totalMoneyText")]),
            ui("SoundButton", anchor=(0, 0.5), pos=(100, 0), size=(120, 120), comps=[
                image("sound_on", "#FFFFFF", id="soundImg"), button([], id="soundBtn"),
                comp("SoundBtnUI", {"btn": "@soundBtn", "btnImg": "@soundImg", "soundOnSprite": "sound_on",
                                    "soundOffSprite": "sound_off"})]),
            ui("VibrationButton", anchor=(1, 0.5), pos=(-100, 0), size=(120, 120), comps=[
                image("vibration_on", "#FFFFFF", id="vibrationImg"), button([], id="vibrationBtn"),
                comp("VibratorBtnUI", {"btn": "@vibrationBtn", "btnImg": "@vibrationImg",
                                       "vibratorOnSprite": "vibration_on", "vibratorOffSprite": "vibration_off"})]),
        ]),
        # --- distance bar (on from the launch)
        ui("ProgressBar", id="progressBarObject", anchor=(0.5, 1), pos=(0, -290), size=(820, 56), active=False,
           comps=[
               comp("Slider", {"value": 0, "minValue": 0, "maxValue": 1}, id="progressSlider"),
               comp("ProgressBar", {"firstFlyLength": 0.0, "currentLevelLength": 1000.0,
                                    "slider": "@progressSlider", "fillImage": "@progressFill",
                                    "progressText": "@progressText", "playerController": "@pc",
                                    "backgroundImg": ["road_level1", "road_level2", "road_level3"],
                                    "characterData": "@shop"}, id="progressBar"),
           ], children=[
               ui("ProgressFill", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0),
                  comps=[image("bar", UI["leaf"], 1.0, fill=0.0, method="horizontal", id="progressFill")]),
               ui("ProgressText", pos=(0, 70), size=(500, 80), comps=[text("0m", 60, "#FFFFFF", id="progressText")]),
               ui("LevelStartIcon", anchor=(0, 0.5), pos=(-40, 0), size=(64, 64), comps=[image("circle", UI["sky"])]),
               ui("LevelEndIcon", anchor=(1, 0.5), pos=(40, 0), size=(72, 72), comps=[image("star", UI["gold"])]),
               # The road level the bar counts on and where it ends (BestDistance).
               ui("RoadText", anchor=(0, 0.5), pos=(-10, 62), size=(240, 50),
                  comps=[text("ROAD 1", 36, "#FFFFFF", id="roadText")]),
               ui("GoalText", anchor=(1, 0.5), pos=(10, 62), size=(240, 50),
                  comps=[text("1000m", 36, UI["gold"], id="goalText")]),
               # The best distance's tick, at its share of the level.
               ui("BestTick", id="bestTick", anchor=(0, 0.5), pos=(0, 0), size=(14, 76),
                  comps=[image("white", UI["gold"], id="bestTickImage")], children=[
                      ui("BestTickLabel", pos=(0, -64), size=(160, 44), comps=[text("BEST", 32, UI["gold"])]),
                  ]),
           ]),
        # --- combo display, hidden at scale 0 until the first pop
        ui("Combo", id="combo", pos=(0, 420), size=(700, 140), scale=(0, 0, 0),
           comps=[text("Combo × 2", 96, "#FFA030", outline=9, shadow=7)], children=[
               ui("ComboText", pos=(-330, 0), size=(90, 90), comps=[image("star", UI["gold"])]),
           ]),
        # --- the new road's name, shown for a moment at each road change
        ui("RoadBanner", pos=(0, 560), size=(1000, 130), scale=(0, 0, 0), comps=[
            comp("RoadBanner", {"progressBar": "@progressBar", "nameText": "@roadBannerText",
                                "roadNames": ["MEADOW ROAD", "DESERT ROAD", "GLACIER ROAD"], "showTime": 2.2}),
        ], children=[
            ui("RoadBannerBack", size=(940, 130), comps=[image("panel", UI["ink"], 0.6)]),
            ui("RoadBannerText", size=(920, 120), comps=[text("DESERT ROAD", 88, UI["gold"], outline=8, shadow=6,
                                                              id="roadBannerText")]),
        ]),
        # --- upgrade panel, up when the scene loads
        ui("UpgradePanel", id="upgradePanel", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), comps=[
            comp("UpgradePanel", {"spinPanel": "@spinPanel", "text": "@playText", "giantAnim": "@giantAnim",
                                  "penAnim": "@penAnim"}, id="upgradePanelComp"),
        ], children=[
            # The title logo: gold lettering ringed in ink, with a drop shadow,
            # in the sky between the top bar and the giant's hat.
            ui("Title", anchor=(0.5, 1), pos=(0, -285), size=(1000, 160),
               comps=[text("SPRING FLING", 124, UI["gold"], outline=12, shadow=10)]),
            upgrade_group("SpringPen", "SPRING PEN", UI["coral"], -350, 100, "SpringPen"),
            upgrade_group("ElasticForce", "ELASTIC", UI["sky"], 0, 150, "ElasticForce"),
            upgrade_group("StandbyReward", "OFFLINE", UI["grape"], 350, 200, "StandbyReward"),
            # Between the cards and the giant's boots.
            ui("UpgradeCloseButton", anchor=(0.5, 0), pos=(0, 477), size=(520, 150), comps=[
                image("button", UI["leaf"]), button(["@upgradePanelComp.ClosePanel"])], children=[
                ui("PlayText", id="playText", size=(520, 150), scale=(0.8, 0.8, 0.8),
                   comps=[text("TAP TO PLAY", 88, "#FFFFFF", shadow=6)]),
            ]),
        ]),
        # --- launch timing meter, switched on by the upgrade panel's close
        ui("SpinPanel", id="spinPanel", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, comps=[
            comp("Spin", {
                "pointer": "@pointer", "duration": 0.8, "minAngle": -60.0, "maxAngle": 60.0,
                # bounds on the z of the pointer's rotation, sin(angle / 2)
                "minPerfectRange": -0.07, "maxPerfectRange": 0.07,
                "minAmazingRange": -0.2, "maxAmazingRange": 0.2,
                "minGoodRange": -0.38, "maxGoodRange": 0.38,
                "minBadRange": -0.51, "maxBadRange": 0.51,
                "force": 0.0,
                "textPanel": "@textPanel", "man": "@man", "woman": "@woman", "pen": "@pen",
                "giantAnim": "@giantAnim", "firstFlyCam": "@firstFlyCamObject",
                "progressBar": "@progressBar", "characterData": "@shop"}, id="spin"),
        ], children=[
            ui("Dial", anchor=(0.5, 0), pos=(0, 560), size=(10, 10), children=[
                ui("DialBack", pos=(0, 130), size=(600, 600), comps=[image("circle", UI["ink"], 0.6)]),
            ] + fan + [
                ui("Pointer", id="pointer", pos=(0, 0), size=(40, 300), pivot=(0.5, 0.08),
                   comps=[image("pointer", "#FFFFFF")]),
                ui("Hub", pos=(0, 0), size=(70, 70), comps=[image("circle", UI["cream"])]),
            ]),
            ui("SpinTip", anchor=(0.5, 0), pos=(0, 400), size=(900, 100), comps=[text("TAP TO LAUNCH!", 64, "#FFFFFF", shadow=5)]),
            ui("TextPanel", id="textPanel", pos=(0, 250), size=(800, 200), active=False, children=labels),
        ]),
        # --- result panel, opened 3 s after the run ends
        ui("ResultPanel", id="resultPanel", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), active=False, comps=[
            image("white", UI["ink"], 0.38),
            comp("ResultPanel", {"panel": "@resultBoxImage", "recordText": "@recordText",
                                 "progress": "@progressBar"}),
        ], children=[
            ui("ResultBox", pos=(0, 60), size=(860, 980), scale=(0.8, 0.8, 0.8),
               comps=[image("panel", UI["cream"], id="resultBoxImage")], children=[
                   ui("ResultTitle", pos=(0, 360), size=(800, 120), comps=[text("DISTANCE", 72, "#5D4037", outline=0)]),
                   ui("RecordText", pos=(0, 220), size=(800, 160), comps=[text("0m", 120, "#FF8A3D", id="recordText")]),
                   ui("ResultCoinPos", id="resultCoinPos", pos=(-170, 30), size=(90, 90), comps=[image("coin")]),
                   ui("ResultMoneyText", pos=(50, 30), size=(360, 120),
                      comps=[text("0", 96, UI["gold"], id="resultMoneyText")]),
                   # The best distance: beaten, or the one to beat (BestDistance).
                   ui("NewBest", id="newBest", pos=(0, -125), size=(800, 110), active=False,
                      comps=[text("NEW BEST!", 84, UI["coral"], outline=8, shadow=6)]),
                   ui("BestText", pos=(0, -125), size=(800, 80),
                      comps=[text("", 48, "#8D6E63", outline=0, id="bestText")]),
                   ui("CollectButton", pos=(0, -300), size=(520, 160), comps=[
                       image("button", UI["leaf"]), button(["@shop.ResultMoney"], id="collectButton")], children=[
                       ui("CollectText", size=(500, 140), comps=[text("COLLECT", 80, "#FFFFFF")]),
                   ]),
               ]),
        ]),
        # --- offline timing summary and the on-screen log, small at the bottom
        ui("TimeSpaneTest", anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0), pos=(0, 90), size=(-60, 70), comps=[
            text("", 26, "#FFFFFF", "left", id="timeSpaneText", outline=3),
            comp("TimeSpaneTest", {"standbyRewardRatio": 10, "timeText": "@timeSpaneText", "paused": False}),
        ]),
        ui("DebugText", anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0), pos=(0, 20), size=(-60, 60),
           comps=[text("", 26, "#000000", "left", outline=3, outline_color="#FFFFFF"), comp("DebugText")]),
        # --- coin bursts fly over everything
        ui("CoinTweenPanel", id="coinTweenPanel", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0),
           comps=[comp("CoinTweenPanel", {"coinTemplate": "@coinTemplate"})], children=[
               ui("Coins", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0)),
               ui("Mid", pos=(0, 200), size=(10, 10)),
           ]),
    ])


def standby_panel():
    # Its own canvas: the first offline-reward panel of a process survives
    # scene loads as a root object and must still be drawn.
    return obj("StandbyPanel", id="standbyPanel", scale=(0, 0, 0), comps=[
        comp("Canvas", {"renderMode": "overlay", "referenceSize": [1080, 1920], "sortingOrder": 10}),
        comp("StandbyRewards", {"characterData": "@shop", "timerText": "@timerText",
                                "buttonText": "@standbyMoneyText", "standbyRewardMoney": 0},
             id="standbyRewards"),
    ], children=[
        ui("StandbyShade", anchor=(0, 0), anchor_max=(1, 1), size=(0, 0), comps=[image("white", UI["ink"], 0.55)]),
        ui("StandbyBox", size=(820, 900), comps=[image("panel", UI["cream"])], children=[
            ui("StandbyTitle", pos=(0, 330), size=(760, 110), comps=[text("WELCOME BACK!", 72, UI["gold"], outline=7)]),
            ui("StandbyNote", pos=(0, 220), size=(760, 80), comps=[text("You were away for", 44, "#4A5670", outline=0)]),
            ui("TimerText", pos=(0, 120), size=(760, 120), comps=[text("0 H 0 Min", 84, UI["ink"], id="timerText", outline=0)]),
            ui("StandbyCoin", pos=(-150, -40), size=(90, 90), comps=[image("coin")]),
            ui("StandbyMoneyText", pos=(50, -40), size=(340, 120),
               comps=[text("0", 96, UI["gold"], id="standbyMoneyText")]),
            ui("ClaimButton", pos=(0, -290), size=(500, 160), comps=[
                image("button", UI["leaf"]), button(["@shop.ClaimStandbyMoney"], id="claimButton")], children=[
                ui("ClaimText", size=(480, 140), comps=[text("CLAIM", 80, "#FFFFFF")]),
            ]),
        ]),
    ])


def systems():
    return [
        # The shop and the money; bound to the buttons as "@shop.X".
        obj("GameData", comps=[comp("CharacterData", character_data_fields(), id="shop")]),
        # Sound: the players before the manager, which sets their volumes.
        obj("BGMManager", id="bgmPlayer", comps=[
            comp("AudioSource", {"clip": "music", "volume": 1.0, "loop": True, "playOnAwake": True,
                                 "music": True}),
            comp("BGMManager", {"bgm_clip_list": ["music"]}, id="bgmManager")]),
        obj("SFXManager", id="sfxPlayer", comps=[
            comp("AudioSource", {"clip": "", "volume": 1.0, "loop": False, "playOnAwake": False}),
            comp("SFXManager", {"clip_list": ["click", "coin", "bounce", "spring_release"]}, id="sfxManager")]),
        obj("AudioManager", comps=[comp("AudioManager", {"sfxManager": "@sfxManager", "bgmManager": "@bgmManager"})]),
        obj("VibratorManager", comps=[comp("VibratorManager")]),
        obj("GameManager", comps=[comp("GameManager")]),
        obj("StandbyTimer", comps=[comp("StandbyTimer", {"testNum": 0})]),
        obj("ScreenshotTool", comps=[comp("UpdateFrame")]),
        obj("BestDistance", comps=[comp("BestDistance", {
            "progressBar": "@progressBar", "marker": "@bestMarker", "tick": "@bestTick",
            "tickImage": "@bestTickImage", "passedColor": hexcol("#FFFFFF"), "roadText": "@roadText",
            "goalText": "@goalText", "resultPanel": "@resultPanel", "newBest": "@newBest",
            "bestText": "@bestText"})]),
    ]


def character_data_fields():
    return {
        "springPenLevelText": "@springPenLevelText", "springPenMoneyText": "@springPenMoneyText",
        "firstFlyRatio": 0.2, "elasticForce": 0,
        "elasticForceLevelText": "@elasticForceLevelText", "elasticForceMoneyText": "@elasticForceMoneyText",
        "standbyRewardLevelText": "@standbyRewardLevelText", "standbyRewardMoneyText": "@standbyRewardMoneyText",
        "totalMoneyText": "@totalMoneyText", "resultMoneyBtn": "@collectButton",
        "coinTweenPanel": "@coinTweenPanel", "totalCoinPos": "@totalCoinPos", "resultCoinPos": "@resultCoinPos",
        "standbyPanel": "@standbyPanel", "standbyRewards": "@standbyRewards", "standbyBtn": "@claimButton",
        "pen": "@pen",
    }


# ------------------------------------------------------------------ templates


def effect(name, tid, color, puffs, duration):
    c = hexcol(color)
    return obj(name, id=tid, comps=[
        comp("ParticleSystem", {"duration": duration, "loop": False, "playOnAwake": True, "rateOverTime": 0.0,
                                "burstCount": 14, "maxParticles": 30, "startLifetime": duration,
                                "startSpeed": 4.0, "startSize": 0.5, "endSize": 0.1, "startColor": c,
                                "endColor": c[:3] + [0.0], "gravityModifier": 0.6, "spreadAngle": 70.0,
                                "shapeRadius": 0.4}),
        comp("ParticleAutoDestruction"),
    ], children=[part(f"Puff{i}", "sphere", color, p, (s, s, s), material="@Cloud", shadow=False)
                 for i, (p, s) in enumerate(puffs)])


def templates():
    sets = []
    for level in (1, 2, 3):
        segs = [segment(name, level, **spec) for name, spec in LEVEL_SEGMENTS[level]]
        sets.append(obj(f"RoadLevel{level}", id=f"roadLevel{level}", children=segs))
    return [
        obj("RoadSets", children=sets),
        effect("GroundDust", "groundDust", "#D7CCC8", [((0, 0.2, 0), 0.8), ((0.6, 0.1, 0.2), 0.5), ((-0.5, 0.15, -0.2), 0.6)], 0.6),
        effect("HitEffect", "hitEffect", "#FFF59D", [((0, 0, 0), 1.0), ((0.5, 0.4, 0), 0.4), ((-0.4, -0.3, 0), 0.5)], 0.5),
        effect("Splash", "splash", "#B3E5FC", [((0, 0.3, 0), 1.2), ((0.7, 0.6, 0), 0.6), ((-0.7, 0.5, 0), 0.7)], 0.8),
        # The white-out of a road change: a wall behind the pair and a veil in
        # front of the camera, both fading through their own materials.
        obj("WhiteOut", id="whiteOut", children=[
            part("Wall", "quad", [1, 1, 1, 1], (220, 40, 0), (700, 260, 1), material="@WhiteFlash", shadow=False),
            part("Veil", "quad", [1, 1, 1, 1], (220, 10, -22), (320, 180, 1), material="@WhiteFlash", shadow=False),
        ]),
        # One coin of a burst; inactive until its first flight.
        obj("Coin", id="coinTemplate", active=False, comps=[
            comp("UiRect", {"anchorMin": [0, 0], "anchorMax": [0, 0], "size": [72, 72]}),
            image("coin"),
            comp("CoinTween"),
        ]),
    ]


def run_sound_sources():
    # The sources of the run's sounds (RunSounds on the player): last in the
    # scene, so that every object before them keeps its place.
    return [obj("RunSounds", comps=[
        comp("AudioSource", {"clip": "", "volume": 1.0, "loop": False, "playOnAwake": False}, id="runEffects"),
        comp("AudioSource", {"clip": "wind", "volume": 0.0, "loop": True, "playOnAwake": False}, id="runWind"),
    ])]


def run_juice_effects():
    # RunJuice's particles (on the player), last in the scene like the run's
    # sound sources: dust thrown up at each landing (its burst set by the
    # landing), and the trail left behind the pair while they are fast.
    return [
        obj("LandingDust", comps=[comp("ParticleSystem", {
            "duration": 0.1, "loop": False, "playOnAwake": False, "rateOverTime": 0.0, "burstCount": 12,
            "maxParticles": 80, "startLifetime": 0.9, "startSpeed": 3.0, "startSize": 0.9, "endSize": 1.8,
            "startColor": hexcol("#D7CCC8")[:3] + [0.9], "endColor": hexcol("#EFEBE9")[:3] + [0.0],
            "gravityModifier": 0.15, "spreadAngle": 80.0, "shapeRadius": 0.6, "seed": 7}, id="landingDust")]),
        obj("SpeedTrail", comps=[comp("ParticleSystem", {
            "duration": 1.0, "loop": True, "playOnAwake": False, "rateOverTime": 60.0, "burstCount": 0,
            "maxParticles": 60, "startLifetime": 0.5, "startSpeed": 0.3, "startSize": 0.55, "endSize": 0.05,
            "startColor": [1.0, 1.0, 1.0, 0.8], "endColor": hexcol("#B3E5FC")[:3] + [0.0],
            "gravityModifier": 0.0, "spreadAngle": 180.0, "shapeRadius": 0.3, "seed": 11}, id="speedTrail")]),
    ]


def build():
    objs = systems()
    objs += world_objects()
    objs.append(main_canvas())
    objs.append(standby_panel())
    objs += run_sound_sources()
    objs += run_juice_effects()
    return {
        "name": "main",
        "settings": {"fixedStep": FIXED_STEP, "gravity": [0, -9.81, 0], "skybox": "@Sky1",
                     "ambient": [0.55, 0.6, 0.7, 1], "fogColor": [0.75, 0.87, 0.97, 1],
                     "fogStart": 80, "fogEnd": 600, "lightDirection": [-0.4, -1, 0.35]},
        "materials": materials(),
        "objects": objs,
        "templates": templates(),
    }


def scene_text(scene):
    """The scene as the game reads it fastest and a diff still reads it: no
    blank space inside a value (the indented file was three-fifths spaces,
    all of which the game's start had to read past), one line for each
    setting, material, object and template."""
    def compact(v):
        return json.dumps(v, ensure_ascii=False, separators=(",", ":"))
    lines = ["{"]
    keys = list(scene)
    for i, key in enumerate(keys):
        end = "," if i + 1 < len(keys) else ""
        value = scene[key]
        if isinstance(value, (list, dict)) and value:
            items = value if isinstance(value, list) else [f"{compact(k)}:{compact(v)}" for k, v in value.items()]
            texts = [compact(x) for x in items] if isinstance(value, list) else items
            open_, close = ("[", "]") if isinstance(value, list) else ("{", "}")
            lines.append(f"{compact(key)}:{open_}")
            lines += [t + ("," if j + 1 < len(texts) else "") for j, t in enumerate(texts)]
            lines.append(close + end)
        else:
            lines.append(f"{compact(key)}:{compact(value)}{end}")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    # An optional path writes the scene elsewhere (a trial next to the shipped one).
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    scene = build()
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(scene_text(scene))
    print(f"wrote {os.path.relpath(out)}", file=sys.stderr)


if __name__ == "__main__":
    main()
