#!/usr/bin/env python3
"""Plays auto-play batches for the balance report, one bot process per core.

    python3 scripts/run_batches.py --out DIR [--runs 200] [--jobs N]
        [--policies cheapest,spring,elastic,standby,none] [--bands 1-10,11-20,...]
        [--sessions 30 --session-runs 20 --gap-minutes 240] [--first 0] [--long 0]
        [--exe PATH] [--seed 7]

Writes one CSV per batch into DIR, named by what the batch is (the report
reads the names):
- policy__P__seedS.csv: RUNS runs of policy P from an empty store;
- level__L.csv: runs of policy `none` with all three upgrades at level L; each
  band of levels shares RUNS runs among its levels (one process per level);
- first__seedS.csv: one first run from an empty store for each of FIRST seeds;
- policy__P-long__seedS.csv: policy P from an empty store for LONG runs (how
  long buying everything takes without offline income);
- sessions__P.csv: policy P from an empty store over SESSIONS sessions of
  SESSION_RUNS runs, each a fresh process whose clock starts GAP minutes after
  the last one stopped (so the offline reward of each return is paid).
The policy and level batches run side by side; the sessions of one policy run
one after the other (each starts from the store the last one left).
"""

import argparse
import csv
import datetime
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
START = "2024-03-03 14:05:09"
FPS = "30"


def find_exe(given):
    if given:
        return given
    for preset in ("release", "dev", "clang", "asan"):
        p = os.path.join(ROOT, "build", preset, "src", "app", "springfling")
        if os.path.exists(p):
            return p
    sys.exit("run_batches: no springfling build found; build one (cmake --build --preset release) or pass --exe")


def bands_of(text):
    out = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        out.append((int(lo), int(hi or lo)))
    return out


def run(cmd):
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # Exit code 1: some run did not end within the bot's cap; the CSV says which.
    if p.returncode not in (0, 1):
        raise RuntimeError(f"{' '.join(cmd)}: exit {p.returncode}: {p.stderr.strip()}")


SCENE = []  # --scene FILE, when given


def bot(exe, data, policy, runs, seed, report, now=START, batch_start=START):
    run([exe, "--headless"] + SCENE + [ "--autoplay", str(runs), "--policy", policy, "--seed", str(seed), "--fps", FPS,
         "--now", now, "--batch-start", batch_start, "--data-dir", data, "--report", report])


def policy_batch(exe, out, policy, runs, seed, name=None):
    with tempfile.TemporaryDirectory() as data:
        bot(exe, data, policy, runs, seed, os.path.join(out, name or f"policy__{policy}__seed{seed}.csv"))


def level_batch(exe, out, level, runs, seed):
    with tempfile.TemporaryDirectory() as data:
        for key in ("SpringPenLevel", "ElasticForceLevel", "StandbyRewardLevel"):
            run([exe, "store", "--data-dir", data, "set", key, str(level)])
        bot(exe, data, "none", runs, seed + level, os.path.join(out, f"level__{level}.csv"))


def session_batch(exe, out, policy, sessions, session_runs, gap, seed):
    start = datetime.datetime.strptime(START, "%Y-%m-%d %H:%M:%S")
    target = os.path.join(out, f"sessions__{policy}.csv")
    clock = 0.0  # minutes since the batch began when the last session stopped
    with tempfile.TemporaryDirectory() as data, open(target, "w", newline="") as merged:
        writer = None
        for s in range(sessions):
            now = start + datetime.timedelta(minutes=clock + (gap if s else 0))
            part = os.path.join(data, f"session{s}.csv")
            bot(exe, data, policy, session_runs, seed + s, part, now=now.strftime("%Y-%m-%d %H:%M:%S"))
            with open(part, newline="") as f:
                rows = list(csv.DictReader(f))
            if writer is None:
                writer = csv.DictWriter(merged, fieldnames=["session"] + list(rows[0].keys()))
                writer.writeheader()
            for r in rows:
                writer.writerow({"session": s + 1, **r})
            if rows:
                clock = float(rows[-1]["clock_minutes"])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--runs", type=int, default=200, help="runs per policy batch and per level band")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--policies", default="cheapest,spring,elastic,standby,none")
    ap.add_argument("--bands", default="1-10,11-20,21-30,31-40,41-50")
    ap.add_argument("--sessions", type=int, default=0, help="sessions per policy of the offline study (0: none)")
    ap.add_argument("--session-runs", type=int, default=20)
    ap.add_argument("--gap-minutes", type=float, default=240.0)
    ap.add_argument("--session-policies", default="cheapest")
    ap.add_argument("--first", type=int, default=0, help="single first runs from an empty store, one seed each")
    ap.add_argument("--long", type=int, default=0, help="runs of one long batch per session policy (0: none)")
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--exe", default="")
    ap.add_argument("--scene", default="", help="scene file instead of the shipped one")
    a = ap.parse_args()
    exe = find_exe(a.exe)
    if a.scene:
        SCENE[:] = ["--scene", a.scene]
    os.makedirs(a.out, exist_ok=True)
    jobs = []
    for p in filter(None, a.policies.split(",")):
        jobs.append((policy_batch, exe, a.out, p, a.runs, a.seed))
    for lo, hi in bands_of(a.bands) if a.bands else []:
        levels = list(range(lo, hi + 1))
        for i, level in enumerate(levels):
            share = a.runs // len(levels) + (1 if i < a.runs % len(levels) else 0)
            if share:
                jobs.append((level_batch, exe, a.out, level, share, a.seed))
    for i in range(a.first):
        jobs.append((policy_batch, exe, a.out, "cheapest", 1, a.seed + 1000 + i, f"first__seed{a.seed + 1000 + i}.csv"))
    if a.long:
        for p in filter(None, a.session_policies.split(",")):
            jobs.append((policy_batch, exe, a.out, p, a.long, a.seed, f"policy__{p}-long__seed{a.seed}.csv"))
    if a.sessions:
        for p in filter(None, a.session_policies.split(",")):
            jobs.append((session_batch, exe, a.out, p, a.sessions, a.session_runs, a.gap_minutes, a.seed))
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for f in [pool.submit(j[0], *j[1:]) for j in jobs]:
            f.result()
    print(f"run_batches: {len(jobs)} batches in {a.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
