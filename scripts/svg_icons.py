#!/usr/bin/env python3
"""Build step: draws the interface's SVG icons (assets/ui/*.svg) with
rsvg-convert and writes them as pictures into a C++ source file, which
registers each under its file name ("sound_on.svg" -> "sound_on"):

    svg_icons.py --rsvg /usr/bin/rsvg-convert --size 128 --out ui_icons.cpp a.svg b.svg ...

The pictures go into the game itself, so nothing has to be found at run time.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def decode_png(data, where):
    """RGBA rows of an 8-bit RGBA, non-interlaced PNG (what rsvg-convert writes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{where}: rsvg-convert wrote no PNG")
    i, idat, w, h = 8, b"", 0, 0
    while i < len(data):
        n, = struct.unpack(">I", data[i:i + 4])
        kind, body = data[i + 4:i + 8], data[i + 8:i + 8 + n]
        i += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace:
                sys.exit(f"{where}: expected an 8-bit RGBA PNG")
        elif kind == b"IDAT":
            idat += body
    raw, stride, out, prev, p = zlib.decompress(idat), w * 4, bytearray(), bytearray(w * 4), 0
    for _ in range(h):
        f, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    # rsvg-convert writes premultiplied-looking edges as straight alpha already.
    return w, h, bytes(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--size", type=int, default=128)
    ap.add_argument("--out", required=True)
    ap.add_argument("svgs", nargs="+")
    args = ap.parse_args()
    parts = []
    with tempfile.TemporaryDirectory() as tmp:
        for svg in sorted(args.svgs):
            name = os.path.splitext(os.path.basename(svg))[0]
            png = os.path.join(tmp, name + ".png")
            r = subprocess.run([args.rsvg, "-w", str(args.size), "-h", str(args.size), "-o", png, svg],
                               capture_output=True, text=True)
            if r.returncode != 0:
                sys.exit(f"{svg}: rsvg-convert failed: {r.stderr.strip()}")
            with open(png, "rb") as f:
                w, h, rgba = decode_png(f.read(), svg)
            lit = "".join(f"\\x{b:02x}" for b in rgba)
            parts.append((name, w, h, lit))
    lines = ["// Made by scripts/svg_icons.py from assets/ui/*.svg; do not edit.",
             '#include "engine/core/content.h"', '#include "game/common/ui_icons.h"', "",
             "namespace sf::game {", "", "void registerUiIcons() {"]
    for name, w, h, lit in parts:
        lines.append(f'  pictures().add("{name}", [] {{')
        lines.append(f"    static const char kRgba[] = \"{lit}\";")
        lines.append(f"    Picture p;\n    p.width = {w};\n    p.height = {h};")
        lines.append(f"    p.rgba.assign(kRgba, kRgba + {w * h * 4});\n    return p;\n  }});")
    lines += ["}", "", "}  // namespace sf::game", ""]
    text = "\n".join(lines)
    if os.path.exists(args.out) and open(args.out).read() == text:
        return
    with open(args.out, "w") as f:
        f.write(text)


main()
