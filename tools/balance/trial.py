#!/usr/bin/env python3
"""Tries level descriptions before they ship: each candidate replaces its level in a scratch copy of
the assets, and `sim validate` and `sim balance` run on that copy. One summary line per level:
the greedy and novice bots' wins with their median, fastest and longest matches, how many ended
within 300 s, the idle human's losses and, on mirror levels, the computer rule's split.

  tools/balance/trial.py 8=cand8.json 9=cand9.json --seeds 20 --jobs 6
  tools/balance/trial.py 6 7 --seeds 20          # the shipped levels, summarised
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS = "ResCfgs/level/Levels"
MAX_LEVEL = 10


def parse_candidates(items):
    out = {}
    for item in items:
        level, _, path = item.partition("=")
        if not level.isdigit() or not 1 <= int(level) <= MAX_LEVEL:
            sys.exit(f"trial: '{item}': wants N or N=FILE with 1 <= N <= {MAX_LEVEL}")
        out[int(level)] = path or None
    return out


def summary(level, report):
    matches = level["matches"]

    def of(player):
        return [m for m in matches if m["player"] == player]

    def line(player):
        ms = of(player)
        wins = sorted(m["time"] for m in ms if m["outcome"] == "win")
        ended = sum(1 for m in ms if m["outcome"] in ("win", "fail") and m["time"] <= 300)
        times = sorted(m["time"] for m in ms)
        med = f"{statistics.median(wins):.0f}" if wins else "-"
        fastest = f"{wins[0]:.0f}" if wins else "-"
        return (f"{player} {len(wins):2d}/{len(ms)} med {med:>3} fastest {fastest:>3} "
                f"longest {times[-1] if times else 0:4.0f} ended<=300 {ended}/{len(ms)}")

    idle = of("idle")
    text = f"level {level['level']:2d}: {line('bot')} | {line('novice')} | idle fails {sum(m['outcome'] == 'fail' for m in idle)}/{len(idle)}"
    ai = of("ai")
    if ai:
        text += f" | ai {sum(m['outcome'] == 'win' for m in ai)}/{sum(m['outcome'] == 'fail' for m in ai)}/" \
                f"{sum(m['outcome'] not in ('win', 'fail') for m in ai)}"
    return text


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("levels", nargs="+", help="N (the shipped level) or N=FILE (a candidate for level N)")
    p.add_argument("--seeds", type=int, default=20)
    p.add_argument("--jobs", type=int, default=6)
    p.add_argument("--sim", default=os.path.join(ROOT, "build/release/apps/sim/sim"))
    p.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    p.add_argument("--json", help="also write the raw balance report here")
    args = p.parse_args()
    candidates = parse_candidates(args.levels)
    with tempfile.TemporaryDirectory(prefix="trial-") as scratch:
        assets = os.path.join(scratch, "assets")
        shutil.copytree(args.assets, assets)
        for level, path in candidates.items():
            if path:
                shutil.copyfile(path, os.path.join(assets, LEVELS, f"Level{level}.json"))
        check = subprocess.run([args.sim, "validate", "--assets", assets], capture_output=True, text=True)
        if check.returncode != 0:
            print(check.stdout + check.stderr, end="")
            sys.exit("trial: sim validate refuses the candidates")
        for warning in (l for l in check.stderr.splitlines() if "warning" in l):
            print(warning)
        results = []
        for level in sorted(candidates):
            run = subprocess.run([args.sim, "balance", "--assets", assets, "--levels", str(level), "--seeds",
                                  str(args.seeds), "--jobs", str(args.jobs), "--json"], capture_output=True, text=True)
            if not run.stdout.strip():
                sys.exit(f"trial: sim balance gave no report for level {level}:\n{run.stderr}")
            report = json.loads(run.stdout)
            results.append(report)
            for lv in report["levels"]:
                print(summary(lv, report), flush=True)
            for l in run.stderr.splitlines():
                if "stalemate" in l:
                    print("  " + l)
        if args.json:
            with open(args.json, "w") as f:
                json.dump(results, f)


if __name__ == "__main__":
    main()
