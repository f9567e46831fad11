#!/usr/bin/env python3
"""Balance report of auto-play batches: DIR/index.html and PNG plots.

    python3 scripts/balance_report.py --out DIR CSV...

Every figure comes from the bot's CSV files (springfling --headless --autoplay
... --report FILE), named as scripts/run_batches.py names them:
policy__P__seedS.csv (policy P from an empty store), level__L.csv (policy
`none` with all upgrades at level L) and sessions__P.csv (policy P over
sessions with gaps between them). Other names count as policy batches named
after the file.
"""

import argparse
import csv
import html
import math
import os
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

HUD_SHARE = 170.0 / 960.0
WIDTH_TARGET = 0.12
MAX_LEVEL = 50
PRICES = {"spring_pen": 100, "elastic_force": 150, "standby_reward": 200}
STEP = 280


# ------------------------------------------------------------------ reading


def number(v, default=None):
    try:
        return float(v)
    except (TypeError, ValueError):
        return default


class Batch:
    def __init__(self, path):
        self.path = path
        base = os.path.splitext(os.path.basename(path))[0]
        parts = base.split("__")
        self.kind = parts[0] if parts[0] in ("policy", "level", "sessions", "first") else "policy"
        self.label = parts[1] if len(parts) > 1 else base
        with open(path, newline="") as f:
            self.rows = list(csv.DictReader(f))
        if not self.rows:
            raise ValueError(f"{path}: no runs")
        for need in ("distance", "seconds", "elastic_force", "end", "cycle_seconds", "slow_seconds"):
            if need not in self.rows[0]:
                raise ValueError(f"{path}: no column \"{need}\" (a report of an older bot?)")
        played = 0.0
        for r in self.rows:
            played += number(r["cycle_seconds"], 0.0)
            r["play_minutes"] = played / 60.0

    def col(self, name, rows=None):
        return [number(r[name]) for r in (rows or self.rows) if number(r[name]) is not None]


def quantile(values, q):
    v = sorted(values)
    if not v:
        return float("nan")
    pos = (len(v) - 1) * q
    lo = math.floor(pos)
    hi = min(lo + 1, len(v) - 1)
    return v[lo] + (v[hi] - v[lo]) * (pos - lo)


def band_of(level):
    lo = (int(level) - 1) // 10 * 10 + 1
    return f"{lo}-{lo + 9}"


# The four road changes, by the distance where each comes.
CHANGES = (1000, 3000, 6000, 12000)
GRADES = ("Perfect", "Amazing", "Good", "Bad")


def changed(r, at):
    return r.get(f"road_change_{at}") == "1"


def met_change(r):
    return any(changed(r, at) for at in CHANGES)


def share(rows, test):
    return 100.0 * sum(1 for r in rows if test(r)) / len(rows) if rows else float("nan")


def upgrade_cost(price, level):
    """Coins to take an upgrade from level 1 to `level`."""
    n = level - 1
    return n * price + STEP * n * (n - 1) // 2


# ------------------------------------------------------------------ figures


def figures(batches):
    f = {}
    every = [r for b in batches for r in b.rows]
    ended = [r for r in every if r["ended"] == "1"]
    rest = [r for r in ended if r["end"] == "rest"]
    slow = [number(r["slow_seconds"]) for r in rest]
    creep = [number(r["creep_seconds"]) for r in rest]
    f["runs"] = len(every)
    f["not_ended"] = len(every) - len(ended)
    f["rest_runs"] = len(rest)
    f["slow_median"] = quantile(slow, 0.5)
    f["slow_p90"] = quantile(slow, 0.9)
    f["creep_median"] = quantile(creep, 0.5)
    f["creep_p90"] = quantile(creep, 0.9)
    secs = [number(r["seconds"]) for r in ended]
    f["seconds_min"] = min(secs) if secs else float("nan")
    f["seconds_max"] = max(secs) if secs else float("nan")
    f["seconds_median"] = quantile(secs, 0.5)
    flight = sum(number(r["flight_seconds"], 0.0) for r in ended)
    f["slow_flight_share"] = sum(number(r["slow_flight_seconds"], 0.0) for r in ended) / flight if flight else 0.0
    firsts = [b.rows[0] for b in batches if b.kind in ("policy", "sessions", "first") and b.rows[0]["run"] == "1"]
    f["first_runs"] = len(firsts)
    f["first_run_money_min"] = min((number(r["money"]) for r in firsts), default=float("nan"))
    # Framing, flight camera frames until the stop.
    fr = [r for r in every if number(r.get("flight_frames"), 0) > 0]
    f["flight_frames"] = int(sum(number(r["flight_frames"]) for r in fr))
    f["flight_under_hud"] = int(sum(number(r["flight_under_hud"]) for r in fr))
    f["flight_out_of_view"] = int(sum(number(r["flight_out_of_view"]) for r in fr))
    f["flight_min_width"] = min((number(r["flight_min_width"]) for r in fr), default=float("nan"))
    f["flight_median_width"] = quantile([number(r["flight_median_width"]) for r in fr], 0.5)
    f["runs_below_width"] = sum(1 for r in fr if number(r["flight_min_width"]) < WIDTH_TARGET)
    rr = [r for r in every if number(r.get("rise_frames"), 0) > 0]
    f["rise_frames"] = int(sum(number(r["rise_frames"]) for r in rr))
    f["rise_out_of_view"] = int(sum(number(r["rise_out_of_view"]) for r in rr))
    f["rise_max_sea"] = max((number(r["rise_max_sea"]) for r in rr), default=float("nan"))
    f["rise_min_width"] = min((number(r.get("rise_min_width")) for r in rr if number(r.get("rise_min_width")) is not None),
                              default=float("nan"))
    f["rise_under_hud"] = int(sum(number(r.get("rise_under_hud"), 0) for r in rr))
    # Road changes by band of elastic levels.
    bands = dict(by_band(batches))
    f["bands"] = {}
    for k, v in sorted(bands.items(), key=lambda kv: int(kv[0].split("-")[0])):
        by_grade = {g: [r for r in v if r["grade"] == g] for g in GRADES}
        f["bands"][k] = {
            "runs": len(v),
            "any": share(v, met_change),
            "changes": {at: share(v, lambda r, at=at: changed(r, at)) for at in CHANGES},
            "both": share(v, lambda r: changed(r, 1000) and changed(r, 3000)),
            # Each grade's share of the change at 1000 m, beside the band's.
            "grades": {g: (len(rows), share(rows, lambda r: changed(r, 1000))) for g, rows in by_grade.items() if rows},
            "distance": quantile([number(r["distance"]) for r in v], .5),
            "max_x": quantile([number(r["max_x"]) for r in v], .5),
            "props": quantile([number(r.get("props_met"), 0) for r in v], .5),
            "kinds": quantile([number(r.get("prop_kinds"), 0) for r in v], .5),
            "seconds_max": max((number(r["seconds"]) for r in v if r["ended"] == "1"), default=float("nan")),
        }
    # Progress of the purchasing policies.
    prog = {}
    for b in batches:
        if b.kind not in ("policy", "sessions"):
            continue
        first = next((r for r in b.rows if met_change(r)), None)
        first_index = b.rows.index(first) + 1 if first else None
        maxed = next((r for r in b.rows if all(int(r[k]) >= MAX_LEVEL for k in PRICES)), None)
        last = b.rows[-1]
        claimed = sum(number(r["claimed"], 0.0) for r in b.rows)
        earned = sum(number(r["money"], 0.0) for r in b.rows)
        # Levels bought after the last row's launch are not in the table; the
        # coins needed for all 50s are known from the prices.
        spent = sum(upgrade_cost(PRICES[k], int(last[k])) for k in PRICES)
        prog[f"{b.kind} {b.label}"] = {
            "runs": len(b.rows),
            "play_minutes": last["play_minutes"],
            "first_change_minutes": first["play_minutes"] if first else None,
            "first_change_run": first_index,
            "all_50_minutes": maxed["play_minutes"] if maxed else None,
            "levels": "/".join(last[k] for k in PRICES),
            "offline_share": claimed / (claimed + earned) if claimed + earned else 0.0,
            "coins_per_minute": earned / last["play_minutes"] if last["play_minutes"] else 0.0,
            "spent_share": spent / sum(upgrade_cost(p, MAX_LEVEL) for p in PRICES.values()),
        }
    f["progress"] = prog
    return f


# ------------------------------------------------------------------ plots


def save(fig, out, name):
    fig.tight_layout()
    fig.savefig(os.path.join(out, name), dpi=90)
    plt.close(fig)
    return name


def plot_levels(batches, out):
    pols = [b for b in batches if b.kind in ("policy", "sessions")]
    if not pols:
        return None
    cols = min(3, len(pols))
    rows = math.ceil(len(pols) / cols)
    fig, axes = plt.subplots(rows, cols, figsize=(5 * cols, 3.4 * rows), squeeze=False)
    for ax, b in zip(axes.flat, pols):
        t = [r["play_minutes"] for r in b.rows]
        for key, colour in (("spring_pen", "#FF7043"), ("elastic_force", "#42A5F5"), ("standby_reward", "#AB47BC")):
            ax.plot(t, [int(r[key]) for r in b.rows], color=colour, label=key.replace("_", " "))
        for r in b.rows:
            if met_change(r):
                ax.axvline(r["play_minutes"], color="#66BB6A", alpha=0.25, lw=0.8)
        ax.set_title(f"{b.kind} {b.label}")
        ax.set_xlabel("minutes of play")
        ax.set_ylabel("level at the launch")
        ax.set_ylim(0, 52)
        ax.grid(alpha=0.3)
    for ax in list(axes.flat)[len(pols):]:
        ax.axis("off")
    axes.flat[0].legend(loc="upper left", fontsize=8)
    return save(fig, out, "levels.png")


def by_band(batches):
    """Runs by band of elastic force levels: the level batches' runs when there
    are any (each band then holds its own batches), else every run."""
    levels = [b for b in batches if b.kind == "level"]
    bands = defaultdict(list)
    for b in levels or batches:
        for r in b.rows:
            bands[band_of(r["elastic_force"])].append(r)
    return sorted(bands.items(), key=lambda kv: int(kv[0].split("-")[0]))


def plot_distance(batches, out):
    bands = by_band(batches)
    fig, axes = plt.subplots(1, 2, figsize=(11, 4))
    names = [k for k, _ in bands]
    axes[0].boxplot([[number(r["distance"]) for r in v] for _, v in bands], labels=names, showfliers=True)
    axes[0].set_title("counted distance (result panel)")
    for i, at in enumerate(CHANGES):
        axes[0].axhspan(at - 50, at + 50, color="#66BB6A", alpha=0.25, label="road change windows" if not i else None)
    axes[0].legend(fontsize=8)
    axes[1].boxplot([[number(r["max_x"]) for r in v] for _, v in bands], labels=names, showfliers=True)
    axes[1].set_title("furthest physical X of the pair")
    for ax in axes:
        ax.set_xlabel("elastic force level band")
        ax.set_ylabel("metres")
        ax.grid(alpha=0.3)
    return save(fig, out, "distance.png")


def plot_roads(batches, out):
    bands = by_band(batches)
    fig, ax = plt.subplots(figsize=(7, 4))
    names = [k for k, _ in bands]
    xs = range(len(names))
    kinds = [(f"change at {at} m", lambda r, at=at: changed(r, at)) for at in CHANGES]
    kinds.append(("1000 m and 3000 m in one run", lambda r: changed(r, 1000) and changed(r, 3000)))
    w = 0.8 / len(kinds)
    for i, (label, test) in enumerate(kinds):
        ys = [share(v, test) for _, v in bands]
        bars = ax.bar([x - 0.4 + w * (i + 0.5) for x in xs], ys, w, label=label)
        for b, y in zip(bars, ys):
            if 0 < y < 5:
                ax.text(b.get_x() + b.get_width() / 2, y + 1, f"{y:.1f}", ha="center", fontsize=6)
    ax.axhline(20, color="#E53935", ls="--", lw=1, label="20 %")
    ax.set_xticks(list(xs), names)
    ax.set_xlabel("elastic force level band")
    ax.set_ylabel("% of runs")
    # Room above the bars for the legend.
    ax.set_ylim(0, 135)
    ax.set_yticks(range(0, 101, 20))
    ax.legend(fontsize=7, ncol=3, loc="upper center")
    ax.grid(alpha=0.3, axis="y")
    for x, (_, v) in zip(xs, bands):
        ax.text(x, 103, f"n={len(v)}", ha="center", fontsize=7)
    return save(fig, out, "roads.png")


def plot_lengths(batches, out):
    every = [r for b in batches for r in b.rows if r["ended"] == "1"]
    rest = [r for r in every if r["end"] == "rest"]
    fig, axes = plt.subplots(1, 2, figsize=(11, 4))
    axes[0].hist([number(r["seconds"]) for r in every], bins=40, color="#42A5F5")
    axes[0].axvline(10, color="#E53935", ls="--", lw=1)
    axes[0].axvline(120, color="#E53935", ls="--", lw=1)
    axes[0].set_title("run length, tap to result panel")
    axes[0].set_xlabel("seconds")
    axes[0].set_ylabel("runs")
    slow = [number(r["slow_seconds"]) for r in rest]
    axes[1].hist(slow, bins=[i * 0.25 for i in range(0, 61)], color="#FFA726")
    for q, style in ((0.5, "-"), (0.9, "--")):
        axes[1].axvline(quantile(slow, q), color="#6D4C41", ls=style, lw=1, label=f"p{int(q * 100)} {quantile(slow, q):.2f} s")
    axes[1].axvline(1.5, color="#E53935", ls="-", lw=0.8, alpha=0.6)
    axes[1].axvline(3.0, color="#E53935", ls="--", lw=0.8, alpha=0.6)
    axes[1].set_title("slow tail: last moment at 5 m/s to the stop (runs at rest)")
    axes[1].set_xlabel("seconds")
    axes[1].legend(fontsize=8)
    for ax in axes:
        ax.grid(alpha=0.3)
    return save(fig, out, "lengths.png")


def plot_offline(batches, out):
    sess = [b for b in batches if b.kind == "sessions"]
    if not sess:
        return None
    fig, ax = plt.subplots(figsize=(7, 4))
    for b in sess:
        claimed = earned = 0.0
        xs, ys = [], []
        for r in b.rows:
            claimed += number(r["claimed"], 0.0)
            earned += number(r["money"], 0.0)
            xs.append(r["play_minutes"])
            ys.append(100.0 * claimed / (claimed + earned) if claimed + earned else 0.0)
        ax.plot(xs, ys, label=b.label)
    ax.axhline(50, color="#E53935", ls="--", lw=1, label="half")
    ax.set_xlabel("minutes of play")
    ax.set_ylabel("offline income, % of all income so far")
    ax.set_ylim(0, 100)
    ax.legend(fontsize=8)
    ax.grid(alpha=0.3)
    return save(fig, out, "offline.png")


def plot_framing(batches, out):
    fr = [r for b in batches for r in b.rows if number(r.get("flight_frames"), 0) > 0]
    if not fr:
        return None
    fig, axes = plt.subplots(1, 2, figsize=(11, 4))
    axes[0].hist([100 * number(r["flight_min_width"]) for r in fr], bins=40, color="#26A69A", label="least in the run")
    axes[0].hist([100 * number(r["flight_median_width"]) for r in fr], bins=40, color="#9CCC65", alpha=0.6,
                 label="median of the run")
    axes[0].axvline(100 * WIDTH_TARGET, color="#E53935", ls="--", lw=1)
    axes[0].set_title("the pair's width in flight, % of the screen width")
    axes[0].set_xlabel("%")
    axes[0].legend(fontsize=8)
    axes[1].hist([100 * number(r["flight_under_hud"]) / number(r["flight_frames"]) for r in fr], bins=40,
                 color="#EF5350")
    axes[1].set_title("flight frames with the pair under the HUD, % per run")
    axes[1].set_xlabel("%")
    for ax in axes:
        ax.set_ylabel("runs")
        ax.grid(alpha=0.3)
    return save(fig, out, "framing.png")


# ------------------------------------------------------------------ page


def fmt(v, digits=1, unit=""):
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return "–"
    return f"{v:.{digits}f}{unit}"


def page(batches, f, plots):
    e = html.escape
    out = ["<!doctype html><html><head><meta charset='utf-8'><title>springfling balance report</title>",
           "<style>body{font-family:sans-serif;max-width:1150px;margin:2em auto;color:#263238}"
           "table{border-collapse:collapse;margin:1em 0}td,th{border:1px solid #B0BEC5;padding:3px 8px;text-align:right}"
           "th{background:#ECEFF1}img{max-width:100%;border:1px solid #CFD8DC;margin:0.5em 0}</style></head><body>",
           "<h1>springfling balance report</h1>",
           f"<p>{f['runs']} runs in {len(batches)} batches: " +
           ", ".join(e(os.path.basename(b.path)) for b in batches) + ".</p>",
           "<h2>Figures</h2><table><tr><th>What</th><th>Measured</th><th>Target</th></tr>"]
    rows = [
        ("Slow tail, runs at rest: median (last moment at 5 m/s to the stop)", fmt(f["slow_median"], 2, " s"), "≤ 1.5 s"),
        ("Slow tail: 90th percentile", fmt(f["slow_p90"], 2, " s"), "≤ 3 s"),
        ("The same on the forward speed alone: median / p90",
         f"{fmt(f['creep_median'], 2, ' s')} / {fmt(f['creep_p90'], 2, ' s')}", ""),
        ("Flight time below 5 m/s", fmt(100 * f["slow_flight_share"], 1, " %"), ""),
        ("Runs at rest / all runs / not ended", f"{f['rest_runs']} / {f['runs']} / {f['not_ended']}", "0 not ended"),
        ("Run length, tap to result panel: min / median / max",
         f"{fmt(f['seconds_min'])} / {fmt(f['seconds_median'])} / {fmt(f['seconds_max'])} s", "10–120 s"),
        (f"Least money of a first run from an empty store ({f['first_runs']} first runs)",
         fmt(f["first_run_money_min"], 0), "≥ 100"),
        ("Pair's width in flight: least of any frame / median", f"{fmt(100 * f['flight_min_width'], 1, ' %')} / "
         f"{fmt(100 * f['flight_median_width'], 1, ' %')}", "≥ 12 %"),
        ("Runs with a flight frame below 12 %", str(f["runs_below_width"]), "0"),
        ("Flight frames with the pair under the HUD (top 17.7 %)", f"{f['flight_under_hud']} of {f['flight_frames']}", "0"),
        ("Flight frames with the pair not wholly on screen", f"{f['flight_out_of_view']} of {f['flight_frames']}", ""),
        ("Rise frames with the pair not wholly on screen", f"{f['rise_out_of_view']} of {f['rise_frames']}", "0"),
        ("Rise: most of the screen below the sea's horizon", fmt(100 * f["rise_max_sea"], 1, " %"), "< 50 %"),
        ("Rise: the pair's least width", fmt(100 * f["rise_min_width"], 1, " %"), "≥ 8 %"),
        ("Rise frames with the pair under the HUD", f"{f['rise_under_hud']} of {f['rise_frames']}", "0"),
    ]
    for what, got, want in rows:
        out.append(f"<tr><td style='text-align:left'>{e(what)}</td><td>{e(got)}</td><td>{e(want)}</td></tr>")
    out.append("</table>")
    out.append("<h3>Road changes by band of elastic force levels</h3><table><tr><th>Band</th><th>Runs</th>"
               "<th>Met a change</th>" + "".join(f"<th>at {at} m</th>" for at in CHANGES) +
               "<th>1000 and 3000 m</th><th>1000 m by grade (runs)</th><th>Median distance</th>"
               "<th>Median furthest X</th><th>Props met, median</th><th>Kinds, median</th><th>Longest run</th></tr>")
    for band, b in f["bands"].items():
        grades = ", ".join(f"{g[0]} {pc:.0f} % ({n})" for g, (n, pc) in b["grades"].items())
        out.append(f"<tr><td>{band}</td><td>{b['runs']}</td><td>{b['any']:.1f} %</td>" +
                   "".join(f"<td>{b['changes'][at]:.1f} %</td>" for at in CHANGES) +
                   f"<td>{b['both']:.1f} %</td><td>{e(grades)}</td><td>{b['distance']:.1f} m</td>"
                   f"<td>{b['max_x']:.1f} m</td><td>{b['props']:.0f}</td><td>{b['kinds']:.0f}</td>"
                   f"<td>{fmt(b['seconds_max'])} s</td></tr>")
    out.append("</table><h3>Purchasing policies</h3><table><tr><th>Batch</th><th>Runs</th><th>Minutes of play</th>"
               "<th>First road change</th><th>All three at 50</th><th>Levels at the end</th><th>Bought, share of all 50s</th>"
               "<th>Coins a minute</th><th>Offline share of income</th></tr>")
    for name, p in f["progress"].items():
        first = (f"{p['first_change_minutes']:.1f} min (run {p['first_change_run']})"
                 if p["first_change_minutes"] is not None else "not met")
        maxed = f"{p['all_50_minutes']:.0f} min" if p["all_50_minutes"] is not None else "not reached"
        out.append(f"<tr><td>{e(name)}</td><td>{p['runs']}</td><td>{p['play_minutes']:.1f}</td><td>{first}</td>"
                   f"<td>{maxed}</td><td>{p['levels']}</td><td>{100 * p['spent_share']:.1f} %</td>"
                   f"<td>{p['coins_per_minute']:.0f}</td><td>{100 * p['offline_share']:.1f} %</td></tr>")
    out.append("</table><h2>Plots</h2>")
    captions = {
        "levels.png": "Levels against minutes of play, per policy (green lines: runs that met a road change).",
        "distance.png": "Distance by band of elastic force levels: counted (with the launch distance) and physical.",
        "roads.png": "Share of runs meeting each road change (and both of the first two), by band of elastic force levels.",
        "lengths.png": "Run length, and the slow tail before the stop of runs that end at rest.",
        "offline.png": "Offline income's share of all income over simulated sessions with gaps between them.",
        "framing.png": "The pair on screen in flight: its width and the frames it spends under the HUD.",
    }
    for p in plots:
        if p:
            out.append(f"<h3>{e(captions[p])}</h3><img src='{p}' alt='{e(captions[p])}'>")
    out.append("</body></html>")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description="Balance report of auto-play batches")
    ap.add_argument("--out", required=True)
    ap.add_argument("csv", nargs="+")
    a = ap.parse_args()
    try:
        batches = [Batch(p) for p in a.csv]
    except (OSError, ValueError, KeyError) as err:
        sys.exit(f"balance_report: {err}")
    os.makedirs(a.out, exist_ok=True)
    f = figures(batches)
    plots = [plot_levels(batches, a.out), plot_distance(batches, a.out), plot_roads(batches, a.out),
             plot_lengths(batches, a.out), plot_offline(batches, a.out), plot_framing(batches, a.out)]
    with open(os.path.join(a.out, "index.html"), "w", encoding="utf-8") as fh:
        fh.write(page(batches, f, plots))
    print(f"balance_report: {os.path.join(a.out, 'index.html')}, {sum(1 for p in plots if p)} plots", file=sys.stderr)


if __name__ == "__main__":
    main()
