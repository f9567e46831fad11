#!/usr/bin/env python3
"""Measures the window game while it plays: frames a second, processor time
and peak memory, on a virtual X display with Mesa's software renderer.

    python3 scripts/measure_window.py [--exe PATH ...] [--rounds 3]
        [--cores 13,14] [--screen 540x960] [--threads 2] [--seconds 12]

Each round starts an X server of its own (Xvfb) and the game on the main
scene from an empty data folder, both on CORES, llvmpipe with THREADS
rasteriser threads. At 2 s it clicks the shop's play button, at 3 s it taps
to throw; from 3.5 s to 1.5 s before the end it counts the processor time
of the whole process (every thread: the game's, SDL's, the sound's and
llvmpipe's) against the wall time, and it reads the frames of that stretch
from the session's own recording (DATA/sessions). Peak memory is the
process's VmHWM just before it ends. Several --exe run in turn within each
round, so that two builds meet the same load.

--perf FILE records a profile of the stretch (perf record -g -p), --smaps
FILE keeps the process's memory map at its end (the last round's).

Needs Xvfb and xdotool (scripts/install-deps.sh --window-tests).
"""

import argparse
import glob
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLICK_AT = 2.0  # the shop's play button
TAP_AT = 3.0  # the throw
FROM = 3.5  # the measured stretch starts here, in wall seconds from the window's appearance


def varint(b, i):
    v = shift = 0
    while True:
        c = b[i]
        i += 1
        v |= (c & 0x7F) << shift
        shift += 7
        if c < 0x80:
            return v, i


def zigzag(b, i):
    v, i = varint(b, i)
    return (v >> 1) ^ -(v & 1), i


def frame_lengths(path):
    """Every frame's length in seconds, from a window session's recording."""
    data = open(path, "rb").read()
    if not data.startswith(b"SFREC"):
        raise SystemExit(f"{path}: not a recording")
    _, i = varint(data, 5)
    out = []
    input_sizes = {0: 8, 1: 8, 2: 1, 4: 1, 5: 1, 6: 0, 7: 8, 8: None, 9: 4, 10: None, 11: None, 12: 0}
    while i + 5 <= len(data):
        kind = data[i]
        (length,) = struct.unpack_from("<I", data, i + 1)
        body = data[i + 5 : i + 5 + length]
        i += 5 + length + 4
        if kind != ord("F"):
            continue
        j = 0
        while j < len(body):
            rec = body[j]
            j += 1
            if rec == 0x01:
                n, j = varint(body, j)
                out += [None] * n  # fixed-rate frames: not a window's
            elif rec == 0x02:
                n, j = varint(body, j)
                d = 0
                for _ in range(n):
                    delta, j = zigzag(body, j)
                    d += delta
                    out.append(d / 1e6)
            elif rec in (0x03, 0x04):
                (v,) = struct.unpack_from("<d", body, j)
                j += 8
                out.append(v if rec == 0x03 else None)
            elif 0x10 <= rec & 0x7F <= 0x1C:
                k = (rec & 0x7F) - 0x10
                if k == 3:
                    depth, j = varint(body, j)
                    for _ in range(depth):
                        _, j = varint(body, j)
                elif k == 8:
                    _, j = zigzag(body, j)
                elif k == 10:
                    _, j = varint(body, j)
                    _, j = varint(body, j)
                elif k == 11:
                    n, j = varint(body, j)
                    for _ in range(n):
                        ln, j = varint(body, j)
                        j += ln
                else:
                    j += input_sizes[k]
            else:
                raise SystemExit(f"{path}: unknown frame record {rec:#x}")
    return out


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / tick  # utime + stime, all threads


def vm_hwm_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_session(exe, args, display, scratch):
    data = os.path.join(scratch, "data")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LP_NUM_THREADS=str(args.threads))
    env.pop("SDL_VIDEODRIVER", None)
    width, height = (int(v) for v in args.screen.split("x"))
    game = subprocess.Popen(
        ["taskset", "-c", args.cores, exe, "--data-dir", data, "--screen", args.screen, "--seed", "1",
         "--seconds", str(args.seconds), "--log", "none"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        wid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^springfling$"],
                             env=env, capture_output=True, text=True, timeout=30).stdout.split()
        if not wid:
            raise SystemExit("no springfling window")
        wid = wid[0]
        shown = time.monotonic()

        def at(t):
            time.sleep(max(0.0, shown + t - time.monotonic()))

        at(CLICK_AT)
        # "Tap to play": the shop's button, at the middle three quarters down.
        subprocess.run(["xdotool", "mousemove", "--window", wid, str(width // 2), str(height * 3 // 4), "click", "1"],
                       env=env, check=True)
        at(TAP_AT)
        subprocess.run(["xdotool", "mousemove", "--window", wid, str(width // 2), str(height // 2), "click", "1"],
                       env=env, check=True)
        at(FROM)
        wall0, cpu0 = time.monotonic(), cpu_seconds(game.pid)
        until = args.seconds - 1.5
        perf = None
        if args.perf:
            perf = subprocess.Popen(["perf", "record", "-q", "-g", "-o", args.perf, "-p", str(game.pid)],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        at(until)
        if perf:
            perf.send_signal(2)
            perf.wait()
        if args.smaps:
            with open(f"/proc/{game.pid}/smaps") as src, open(args.smaps, "w") as dst:
                dst.write(src.read())
        wall1, cpu1 = time.monotonic(), cpu_seconds(game.pid)
        peak = vm_hwm_kib(game.pid)
        while game.poll() is None:
            try:
                peak = max(peak, vm_hwm_kib(game.pid))
            except OSError:
                break
            time.sleep(0.05)
        game.wait(timeout=30)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    if game.returncode != 0:
        raise SystemExit(f"{exe}: exit code {game.returncode}: {game.stderr.read().decode()}")
    sessions = sorted(glob.glob(os.path.join(data, "sessions", "*.sfrec")))
    lengths = [d for d in frame_lengths(sessions[-1]) if d is not None]
    # The session's first frame is drawn about when the window shows; the
    # measured stretch in game time is that of the wall.
    t, frames = 0.0, 0
    start, end = FROM, until
    for d in lengths:
        t += d
        if start < t <= end:
            frames += 1
    return {"fps": frames / (end - start), "cores": (cpu1 - cpu0) / (wall1 - wall0), "peak_mib": peak / 1024}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--exe", action="append", help="the game (default build/release/src/app/springfling); repeatable")
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--cores", default="13,14")
    p.add_argument("--screen", default="540x960")
    p.add_argument("--threads", type=int, default=2)
    p.add_argument("--seconds", type=float, default=12.0)
    p.add_argument("--perf", help="also record a profile of the measured stretch (perf record -g) into this file")
    p.add_argument("--smaps", help="also keep the process's /proc/PID/smaps at the stretch's end in this file")
    args = p.parse_args()
    exes = [os.path.abspath(e) for e in (args.exe or [os.path.join(ROOT, "build/release/src/app/springfling")])]
    results = {e: [] for e in exes}
    for r in range(args.rounds):
        for exe in exes:
            with tempfile.TemporaryDirectory() as scratch:
                read_fd, write_fd = os.pipe()
                xvfb = subprocess.Popen(
                    ["taskset", "-c", args.cores, "Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1400x24",
                     "-nolisten", "tcp"], pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
                os.close(write_fd)
                with os.fdopen(read_fd) as f:
                    display = ":" + f.readline().strip()
                try:
                    res = one_session(exe, args, display, scratch)
                finally:
                    xvfb.terminate()
                    xvfb.wait()
            results[exe].append(res)
            print(f"round {r + 1} {exe}: {res['fps']:.1f} fps, {res['cores']:.3f} of a core, "
                  f"peak {res['peak_mib']:.1f} MiB", flush=True)
    for exe, rs in results.items():
        print(f"{exe}: median {statistics.median(x['fps'] for x in rs):.1f} fps, "
              f"{statistics.median(x['cores'] for x in rs):.3f} of a core "
              f"({min(x['cores'] for x in rs):.3f}-{max(x['cores'] for x in rs):.3f}), "
              f"peak {statistics.median(x['peak_mib'] for x in rs):.1f} MiB "
              f"({min(x['peak_mib'] for x in rs):.1f}-{max(x['peak_mib'] for x in rs):.1f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
