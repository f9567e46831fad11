#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, tests/fuzz/corpus/<target>/,
from the project's own scenes, scripts, time stamps, command lines, stores and
session recordings.

    scripts/make_fuzz_corpus.py build/dev/src/app/springfling

The executable makes the store images (it plays a short session and uses the
store tool) and the recordings (it records short sessions). Each folder is emptied and written again, except the inputs that
fuzzing found (regression-*, kept); run it after a change to what the game
reads (new scene keys, script commands, stamps, flags).
"""

import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")
# Seeds stay small so that the fuzzer mutates quickly; bigger scene parts are
# left out (the fuzzer still reaches every key through the small ones).
MAX_SEED = 16 * 1024


def folder(target):
    """Empties the target's folder, keeping the inputs that fuzzing found
    (regression-*: each one a fault that was fixed, replayed on every run)."""
    path = os.path.join(CORPUS, target)
    os.makedirs(path, exist_ok=True)
    for name in os.listdir(path):
        if not name.startswith("regression-"):
            os.remove(os.path.join(path, name))
    return path


def write(target_dir, name, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(target_dir, name), "wb") as f:
        f.write(data)


def copy(target_dir, files):
    for rel in files:
        with open(os.path.join(ROOT, rel), "rb") as f:
            write(target_dir, os.path.basename(rel), f.read())


def scenes():
    out = folder("fuzz_scene")
    copy(out, ["tests/app/data/driver_scene.json", "tests/game/run/scenes/flight.json",
               "tests/game/offline/scenes/offline.json"])
    # The shipped scene, one object or template at a time, with its settings
    # and materials, so that every component type and field is in a seed.
    with open(os.path.join(ROOT, "assets", "scenes", "main.json")) as f:
        main = json.load(f)
    base = {"settings": main["settings"], "materials": main["materials"]}
    for kind in ["objects", "templates"]:
        for obj in main.get(kind, []):
            part = dict(base)
            part[kind] = [obj]
            text = json.dumps(part, separators=(",", ":"), ensure_ascii=False)
            if len(text) <= MAX_SEED:
                name = "main-" + kind + "-" + "".join(c if c.isalnum() else "_" for c in obj.get("name", "x"))
                write(out, name + ".json", text)
    # Numbers at the edges of what the loader takes.
    write(out, "edges.json", '{"objects":[{"name":"A","position":[3.4e38,-1e-45,0],"euler":[0,0,720],'
                             '"scale":[1,1,1],"components":[{"type":"Text","fields":{}}]}]}')


def scripts():
    out = folder("fuzz_script")
    copy(out, ["tests/app/data/driver_script.txt", "tests/game/offline/scenes/first_start.txt",
               "tests/game/offline/scenes/second_start.txt"])
    write(out, "every_command.txt",
          "# every command once\n0 tap\n0.5 key T\n1 click \"Upgrade Close\"\n1.5 pause true\n1.5 pause false\n"
          "2 focus true\n2 focus false\n2.5 clock +240\n2.5 clock -1.5\n3 clock \"2024-03-03 14:05:09\"\n"
          "3 timescale 0\n3.5 timescale 100\n4 dump\n4 dump Player ProgressText\n4.5 capture shot.png\n5 quit\n")


def stamps():
    out = folder("fuzz_timestamp")
    samples = {
        "mdy": "3/3/2024 14:5:9", "mdy_zeros": "03/03/2024 14:05:09", "mdy_first": "1/1/0001 0:0:0",
        "mdy_last": "12/31/9999 23:59:59", "mdy_leap": "2/29/2024 23:59:59",
        "ymd": "2024/3/3 14:5:9", "ymd_zeros": "2024/03/03 14:05:09", "ymd_last": "9999/12/31 23:59:59",
        "iso": "2024-03-03 14:05:09", "iso_first": "0001-01-01 00:00:00", "none": "0",
    }
    for name, text in samples.items():
        write(out, name + ".txt", text)


def flags():
    out = folder("fuzz_flags")
    lines = {
        "driver": ["--headless", "--data-dir", "/tmp/sf", "--scene", "main.json", "--script", "s.txt",
                   "--log", "jsonl", "--now", "2024-03-03 14:05:09", "--seed", "7"],
        "timing": ["--headless", "--fps", "50", "--seconds", "2.5", "--screen", "1080x1920", "--render"],
        "bot": ["--headless", "--autoplay", "20", "--policy", "cheapest", "--report", "runs.csv", "--seed", "3"],
        "window": ["--fullscreen", "--seconds", "30", "--log", "none", "--gl", "gles3"],
        "store_list": ["store", "--data-dir", "/tmp/sf", "list"],
        "store_set": ["store", "set", "ElasticForceLevel", "50"],
        "store_text": ["store", "set-text", "TheLastRunTime", "3/3/2024 14:5:9"],
        "help": ["--help"],
    }
    for name, args in lines.items():
        write(out, name, "\0".join(args))


def stores(exe):
    out = folder("fuzz_store")
    scratch = tempfile.mkdtemp(prefix="sf-corpus-")
    try:
        def run(*args):
            subprocess.run([exe, *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def keep(name, data_dir):
            with open(os.path.join(data_dir, "settings.db"), "rb") as f:
                write(out, name + ".db", f.read())

        scene = os.path.join(ROOT, "tests", "app", "data", "driver_scene.json")
        first = os.path.join(scratch, "first")
        run("--headless", "--seconds", "11", "--log", "none", "--data-dir", first, "--scene", scene,
            "--now", "2024-03-03 14:05:09")
        keep("first_start", first)

        full = os.path.join(scratch, "full")
        os.makedirs(full)
        values = [("SpringPenLevel", "12"), ("SpringPenMoney", "3180"), ("ElasticForceLevel", "50"),
                  ("ElasticForceMoney", "13870"), ("StandbyRewardLevel", "3"), ("StandbyRewardMoney", "760"),
                  ("TotalMoney", "2147483647"), ("SoundOn", "0"), ("VibratorEnable", "1"), ("IsFirstTimeRun", "1")]
        for key, value in values:
            run("store", "--data-dir", full, "set", key, value)
        run("store", "--data-dir", full, "set-text", "TheLastRunTime", "3/3/2024 14:5:9")
        run("store", "--data-dir", full, "set-text", "EndTime", "2024/3/3 14:5:9")
        keep("every_key", full)

        empty = os.path.join(scratch, "empty")
        os.makedirs(empty)
        run("store", "--data-dir", empty, "clear")
        keep("empty", empty)
        # A schema format number SQLite does not read (header bytes 44..47).
        with open(os.path.join(full, "settings.db"), "rb") as f:
            image = bytearray(f.read())
        image[44:48] = b"\x05\x05\x05\x05"
        write(out, "unsupported_format.db", bytes(image))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def gltf_triangle(colours=True, node="Head", uri=None):
    """A glTF document of one triangle (positions, normals, vertex colours,
    a material) in a node named `node` under a root node; its buffer, and
    the document as JSON with the buffer at `uri` (None: left for a .glb)."""
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    normals = struct.pack("<9f", 0, 0, 1, 0, 0, 1, 0, 0, 1)
    cols = struct.pack("<12f", 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1)
    indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
    parts = [positions, normals] + ([cols] if colours else []) + [indices]
    buffer = b"".join(parts)
    views, offset = [], 0
    for part in parts:
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(part)})
        offset += len(part)
    views[-1]["byteLength"] = 6
    accessors = [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                  "min": [0, 0, 0], "max": [1, 1, 0]},
                 {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"}]
    attributes = {"POSITION": 0, "NORMAL": 1}
    if colours:
        accessors.append({"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC4"})
        attributes["COLOR_0"] = 2
    accessors.append({"bufferView": len(views) - 1, "componentType": 5123, "count": 3, "type": "SCALAR"})
    doc = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Root", "children": [1], "translation": [0, 1, 0]},
                  {"name": node, "mesh": 0, "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [2, 2, 2]}],
        "meshes": [{"primitives": [{"attributes": attributes, "indices": len(accessors) - 1, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.8, 1, 1]}}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(buffer)} | ({"uri": uri} if uri else {})],
    }
    return doc, buffer


def glb(doc, buffer):
    """A binary glTF file: the JSON chunk and the BIN chunk, each padded to 4 bytes."""
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    buffer += b"\0" * (-len(buffer) % 4)
    body = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(buffer), b"BIN\0") + buffer
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


def models():
    out = folder("fuzz_model")
    copy(out, ["assets/models/buoy.glb", "assets/models/tree.glb"])
    doc, buffer = gltf_triangle()
    write(out, "triangle.glb", glb(doc, buffer))
    doc, buffer = gltf_triangle(colours=False, node="Body")
    write(out, "plain_triangle.glb", glb(doc, buffer))
    _, buffer = gltf_triangle()
    uri = "data:application/octet-stream;base64," + base64.b64encode(buffer).decode()
    doc, _ = gltf_triangle(uri=uri)
    write(out, "triangle.gltf", json.dumps(doc))
    # A buffer in a file of its own: refused, as no file may be read here.
    doc, _ = gltf_triangle(uri="triangle.bin")
    write(out, "external_buffer.gltf", json.dumps(doc))


def png(width, height, colour_type, depth, rows, interlace=0, palette=None):
    """A PNG file from raw scanlines (each with its filter byte)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    head = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    data = chunk(b"IHDR", head)
    if palette:
        data += chunk(b"PLTE", palette)
    return b"\x89PNG\r\n\x1a\n" + data + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def pictures():
    out = folder("fuzz_picture")
    # 4 x 3 in every colour type, each row with another filter.
    w, h = 4, 3
    write(out, "rgba.png", png(w, h, 6, 8, b"".join(bytes([y % 5]) + bytes(range(y, y + 4 * w)) for y in range(h))))
    write(out, "rgb.png", png(w, h, 2, 8, b"".join(bytes([y % 5]) + bytes(range(y, y + 3 * w)) for y in range(h))))
    write(out, "grey.png", png(w, h, 0, 8, b"".join(bytes([y % 5]) + bytes(range(y, y + w)) for y in range(h))))
    write(out, "grey_alpha.png", png(w, h, 4, 8, b"".join(bytes([1]) + bytes(range(2 * w)) for _ in range(h))))
    write(out, "rgba16.png", png(w, h, 6, 16, b"".join(bytes([0]) + bytes(range(8 * w)) for _ in range(h))))
    write(out, "palette.png", png(w, h, 3, 8, b"".join(bytes([0]) + bytes([0, 1, 2, 1]) for _ in range(h)),
                                   palette=bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])))
    write(out, "grey1.png", png(8, 2, 0, 1, bytes([0, 0xA5, 0, 0x5A])))
    write(out, "interlaced.png", png(1, 1, 6, 8, bytes([0, 10, 20, 30, 40]), interlace=1))
def recordings(exe):
    """Recordings of sessions: a script, the scripted flight, a bot run, the
    kept window session, and one cut short as a killed session leaves it."""
    out = folder("fuzz_recording")
    copy(out, ["tests/app/data/window_flight.sfrec"])
    scratch = tempfile.mkdtemp(prefix="sf-corpus-")
    try:
        data = os.path.join(ROOT, "tests", "app", "data")
        scenes = os.path.join(ROOT, "tests", "game", "run", "scenes")
        sessions = {
            "driver": ["--headless", "--dev", "--scene", os.path.join(data, "driver_scene.json"), "--script",
                       os.path.join(data, "driver_script.txt")],
            "flight": ["--headless", "--scene", os.path.join(scenes, "flight.json"), "--script",
                       os.path.join(scenes, "flight.script"), "--seconds", "21"],
            "bot": ["--headless", "--autoplay", "1", "--fps", "30", "--seed", "9"],
        }
        for name, args in sessions.items():
            path = os.path.join(scratch, name + ".sfrec")
            subprocess.run([exe, *args, "--log", "none", "--now", "2024-03-03 14:05:09", "--data-dir",
                            os.path.join(scratch, name), "--record", path],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(path, "rb") as f:
                data_bytes = f.read()
            write(out, name + ".sfrec", data_bytes)
            if name == "flight":
                write(out, "flight_cut.sfrec", data_bytes[: len(data_bytes) * 2 // 3])
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    scenes()
    scripts()
    stamps()
    flags()
    stores(os.path.abspath(sys.argv[1]))
    models()
    pictures()
    recordings(os.path.abspath(sys.argv[1]))
    for target in sorted(os.listdir(CORPUS)):
        files = os.listdir(os.path.join(CORPUS, target))
        size = sum(os.path.getsize(os.path.join(CORPUS, target, f)) for f in files)
        print(f"{target}: {len(files)} seeds, {size} bytes")


if __name__ == "__main__":
    main()
