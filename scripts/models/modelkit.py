"""Building blocks for the game's models, run inside Blender (bpy, bmesh).

Coordinates here are the game's: +X along the run, +Y up, +Z away from the
camera (so a face looks towards -Z). Blender's are X right, Y back, Z up, so
a game point (x, y, z) is Blender's (x, z, y); the glTF exporter then writes
Y up and the engine mirrors Z back on load (docs/rendering.md).

A model is a set of nodes; each node is one Blender object with one mesh of
coloured pieces (the colour is the vertex colour of every corner of the
piece). Each node is a separate part in the scene: a rag-doll bone, an
animated arm, a prop piece.
"""

import json
import math
import os
import struct
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))


def rgb(h):
    """'#RRGGBB' -> linear-light (r, g, b, 1): glTF vertex colours are linear."""
    h = h.lstrip("#")
    out = []
    for i in (0, 2, 4):
        c = int(h[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return (out[0], out[1], out[2], 1.0)


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def _g2b(v):
    return Vector((v[0], v[2], v[1]))


def _rotation(rot):
    """rot: [(axis 'x'|'y'|'z' of the game, degrees), ...], applied in order."""
    m = Matrix.Identity(4)
    # The mirror between the two frames turns a rotation's sense round.
    axis = {"x": "X", "y": "Z", "z": "Y"}
    for a, deg in rot or ():
        m = Matrix.Rotation(-math.radians(deg), 4, axis[a]) @ m
    return m


def _face_normal(f):
    # Newell's method over the face's corners, in their order.
    n = Vector((0, 0, 0))
    vs = [v.co for v in f.verts]
    for i, a in enumerate(vs):
        b = vs[(i + 1) % len(vs)]
        n.x += (a.y - b.y) * (a.z + b.z)
        n.y += (a.z - b.z) * (a.x + b.x)
        n.z += (a.x - b.x) * (a.y + b.y)
    return n.normalized() if n.length > 1e-12 else Vector((0, 0, 1))


def _face_area(f):
    vs = [v.co for v in f.verts]
    a = Vector((0, 0, 0))
    for i in range(1, len(vs) - 1):
        a += (vs[i] - vs[0]).cross(vs[i + 1] - vs[0])
    return a.length / 2


class Node:
    """One node of a model: pieces gathered in one mesh, placed at `origin`
    (game coordinates, the part's pivot); pieces are given in the node's own
    frame. `unit` divides the geometry by a scale the scene's part keeps
    (an animated box's scale), written as the node's scale."""

    def __init__(self, name, origin=(0, 0, 0), unit=None):
        self.name = name
        self.origin = origin
        self.unit = unit
        self.bm = bmesh.new()
        self.col = self.bm.loops.layers.color.new("Col")

    def _add(self, geom, matrix, color, smooth):
        verts = [e for e in geom["verts"]]
        bmesh.ops.transform(self.bm, matrix=matrix, verts=verts)
        faces = list(geom["faces"]) if "faces" in geom else []
        if not faces:
            seen = set()
            for v in verts:
                for f in v.link_faces:
                    if f.index not in seen or True:
                        if f not in faces:
                            faces.append(f)
        if matrix.to_3x3().determinant() < 0:
            bmesh.ops.reverse_faces(self.bm, faces=list(faces))
        c = rgb(color) if isinstance(color, str) else color
        for f in faces:
            f.smooth = smooth
            for loop in f.loops:
                loop[self.col] = c
        return faces

    def _matrix(self, pos, size, rot):
        return Matrix.Translation(_g2b(pos)) @ _rotation(rot) @ Matrix.Diagonal(_g2b(size).to_4d())

    def box(self, pos, size, color, rot=None):
        g = bmesh.ops.create_cube(self.bm, size=1.0)
        return self._add(g, self._matrix(pos, size, rot), color, False)

    def sphere(self, pos, size, color, rot=None, seg=12, rings=8, smooth=True):
        """size: the diameters along the game's axes."""
        g = bmesh.ops.create_uvsphere(self.bm, u_segments=seg, v_segments=rings, radius=0.5)
        return self._add(g, self._matrix(pos, size, rot), color, smooth)

    def cylinder(self, pos, size, color, rot=None, seg=12, top=1.0, smooth=True):
        """Along the game's Y: size (diameter x, height, diameter z); top
        scales the upper radius (0: a cone)."""
        g = bmesh.ops.create_cone(self.bm, cap_ends=True, cap_tris=False, segments=seg, radius1=0.5,
                                  radius2=0.5 * top, depth=1.0)
        faces = self._add(g, self._matrix(pos, size, rot), color, smooth)
        # Caps stay flat.
        for f in faces:
            if len(f.verts) > 4:
                f.smooth = False
        return faces

    def cone(self, pos, size, color, rot=None, seg=12):
        return self.cylinder(pos, size, color, rot, seg, top=0.0)

    def triangles(self):
        """(positions, normals, colours, indices) in glTF's frame: Y up,
        right-handed, the game's -Z towards the viewer becomes +Z."""
        faces = []
        for f in self.bm.faces:
            fn = _face_normal(f)
            corners = []
            for loop in f.loops:
                n = fn
                if f.smooth:
                    # Summed in a fixed order, whatever order Blender links the faces in.
                    parts = sorted(tuple(_face_normal(lf) * _face_area(lf)) for lf in loop.vert.link_faces if lf.smooth)
                    acc = Vector((0, 0, 0))
                    for q in parts:
                        acc += Vector(q)
                    if acc.length > 1e-12:
                        n = acc.normalized()
                p = loop.vert.co.copy()
                if self.unit:
                    s = _g2b(self.unit)
                    p = Vector((p.x / s.x, p.y / s.y, p.z / s.z))
                    n = Vector((n.x * s.x, n.y * s.y, n.z * s.z)).normalized()
                c = loop[self.col]
                # Blender (x, y, z) -> glTF (x, z, -y).
                corners.append((round(p.x, 5), round(p.z, 5), round(-p.y, 5), round(n.x, 4), round(n.z, 4),
                                round(-n.y, 4), round(c[0], 4), round(c[1], 4), round(c[2], 4)))
            # Blender's primitives come out in an order that changes from run
            # to run (they weld corners through hash tables): each face starts
            # at its least corner and the faces are sorted, so the same model
            # always writes the same file.
            k = corners.index(min(corners))
            faces.append(tuple(corners[k:] + corners[:k]))
        faces.sort()
        key_index = {}
        pos, nor, col, idx = [], [], [], []
        for corners in faces:
            ids = []
            for key in corners:
                if key not in key_index:
                    key_index[key] = len(pos)
                    pos.append(key[0:3])
                    nor.append(key[3:6])
                    col.append(key[6:9])
                ids.append(key_index[key])
            for i in range(1, len(ids) - 1):
                idx += [ids[0], ids[i], ids[i + 1]]
        self.bm.free()
        return pos, nor, col, idx


def _pad4(b, fill=b"\0"):
    return b + fill * ((4 - len(b) % 4) % 4)


def export(path, nodes):
    """Writes a GLB of the nodes. The scripts write it themselves rather than
    through Blender's exporter, whose normals differ in the last bits from
    one run to the next: the exports must come out byte for byte the same."""
    blob = b""
    views, accessors, meshes, gnodes = [], [], [], []

    def add(data, target):
        nonlocal blob
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob = _pad4(blob + data)
        return len(views) - 1

    for n in nodes:
        pos, nor, col, idx = n.triangles()
        if not idx:
            raise SystemExit(f"{path}: node {n.name} has no triangles")
        fl = lambda rows: struct.pack(f"<{len(rows) * 3}f", *[v for r in rows for v in r])
        lo = [min(p[k] for p in pos) for k in range(3)]
        hi = [max(p[k] for p in pos) for k in range(3)]
        a_pos = len(accessors)
        accessors.append({"bufferView": add(fl(pos), 34962), "componentType": 5126, "count": len(pos),
                          "type": "VEC3", "min": lo, "max": hi})
        accessors.append({"bufferView": add(fl(nor), 34962), "componentType": 5126, "count": len(nor),
                          "type": "VEC3"})
        accessors.append({"bufferView": add(fl(col), 34962), "componentType": 5126, "count": len(col),
                          "type": "VEC3"})
        accessors.append({"bufferView": add(struct.pack(f"<{len(idx)}H" if len(pos) < 65536 else f"<{len(idx)}I", *idx),
                                            34963),
                          "componentType": 5123 if len(pos) < 65536 else 5125, "count": len(idx), "type": "SCALAR"})
        meshes.append({"name": n.name, "primitives": [{"attributes": {"POSITION": a_pos, "NORMAL": a_pos + 1,
                                                                       "COLOR_0": a_pos + 2},
                                                        "indices": a_pos + 3, "mode": 4}]})
        o = _g2b(n.origin)
        node = {"name": n.name, "mesh": len(meshes) - 1, "translation": [round(o.x, 5), round(o.z, 5), round(-o.y, 5)]}
        if n.unit:
            node["scale"] = [float(v) for v in n.unit]
        gnodes.append(node)
        print(f"  {n.name}: {len(idx) // 3} triangles")
    doc = {"asset": {"version": "2.0", "generator": "springfling scripts/models"},
           "scene": 0, "scenes": [{"nodes": list(range(len(gnodes)))}], "nodes": gnodes, "meshes": meshes,
           "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(blob)}]}
    js = _pad4(json.dumps(doc, separators=(",", ":"), sort_keys=True).encode(), b" ")
    body = struct.pack("<II", len(js), 0x4E4F534A) + js + struct.pack("<II", len(blob), 0x004E4942) + blob
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)
    print("exported", path)


def out_dir():
    """The folder to export into: after "--" on Blender's command line, else assets/models."""
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    return argv[0] if argv else os.path.join(HERE, "..", "..", "assets", "models")


def scene_module():
    """The scene generator, for the palettes and sizes the models share with it."""
    sys.path.insert(0, os.path.join(HERE, ".."))
    import make_main_scene
    return make_main_scene
