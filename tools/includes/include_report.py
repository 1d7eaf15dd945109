#!/usr/bin/env python3
"""How far nlohmann and Bullet reach through our headers, the include cycles between engine folders, and
the fan-out of engine/core/Transform.h, from a configured and built tree; and the folder-level include
graph of game/ against its floors (no build needed).

  python3 tools/includes/include_report.py [BUILD_DIR]      (default build/debug)
  python3 tools/includes/include_report.py --game-folders   (only the graph of game/)

How it counts:
- Headers: every .h of engine, game, apps, tests, bench, fuzz and tools, with its own #include lines
  followed through our headers (both sides of an #if are followed). A header "reaches" a library when a
  path of includes from it arrives at a header of the library (nlohmann/..., Bullet's headers).
- Translation units: every object file of `ninja -t deps` (the compiler's own dependency list, so
  conditional includes are as compiled). A unit "reaches" a library when a library header is among its
  dependencies, and "uses" it when its object file defines or references a symbol of the library
  (`nm -C`: a name in namespace nlohmann; a Bullet name bt[A-Z]...) other than those a unit holding
  nothing but the library's header gets anyway (its constants and static helpers). A unit that reaches
  a library without using it is a wasted include.
- Folder cycles: an edge A -> B for every engine folder A with a file that includes a file of engine folder B.
- Transform.h fan-out: object files whose dependencies hold engine/core/Transform.h.
- Reflect probe: lines of `c++ -E` of tools/includes/reflect_probe.cpp with an engine unit's flags.
- Game folders: an edge A -> B for every folder A of game/ with a file that includes a file of folder B,
  with the number of such include lines. The floors, from the ground up: config, shell (services), the
  model's buildings, ways and players (one floor: they may know each other), level, ui (windows), root
  (the composition root). An edge that does not go down a floor runs against the layering.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from collections import defaultdict

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
BUILD = os.path.abspath(ARGS[0] if ARGS else os.path.join(ROOT, "build", "debug"))
GAME_FLOORS = {"config": 0, "shell": 1, "buildings": 2, "ways": 2, "players": 2, "level": 3, "ui": 4, "root": 5}
TREES = ["engine", "game", "apps", "tests", "bench", "fuzz", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
BULLET_HEADER = re.compile(r"^(bt[A-Z]\w*\.h|LinearMath/|BulletCollision/|BulletDynamics/|BulletSoftBody/|Bullet3)")
LIBS = {
    "nlohmann": {
        "include": lambda name: name.startswith("nlohmann/"),
        "dep": lambda path: "/nlohmann/" in path,
        "symbol": re.compile(r"\bnlohmann::"),
        "probe": "#include <nlohmann/json.hpp>\n",
    },
    "Bullet": {
        "include": lambda name: bool(BULLET_HEADER.match(name)),
        "dep": lambda path: "/bullet/" in path,
        "symbol": re.compile(r"(?<![A-Za-z0-9_])bt[A-Z]\w*"),
        "probe": "#include <btBulletDynamicsCommon.h>\n",
    },
}


def project_files(ext):
    out = []
    for tree in TREES:
        for base, dirs, files in os.walk(os.path.join(ROOT, tree)):
            dirs[:] = [d for d in dirs if d not in ("corpus", "store")]
            out += [os.path.relpath(os.path.join(base, f), ROOT) for f in files if f.endswith(ext)]
    return sorted(out)


def direct_includes(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    ours, external = [], []
    for kind, name in INCLUDE.findall(text):
        local = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if kind == '"' and os.path.isfile(os.path.join(ROOT, name)):
            ours.append(os.path.normpath(name))
        elif kind == '"' and os.path.isfile(os.path.join(ROOT, local)):
            ours.append(local)
        else:
            external.append(name)
    return ours, external


def header_report(out):
    headers = [h for h in project_files(".h")]
    graph = {h: direct_includes(h) for h in headers}
    reach = {}

    def libs_of(h, stack=()):
        if h in reach:
            return reach[h]
        if h in stack or h not in graph:
            return {}
        ours, external = graph[h]
        found = {}
        for lib, rule in LIBS.items():
            direct = [e for e in external if rule["include"](e)]
            if direct:
                found[lib] = "<" + direct[0] + ">"
        for inc in ours:
            for lib, via in libs_of(inc, stack + (h,)).items():
                found.setdefault(lib, inc)
        reach[h] = found
        return found

    for h in headers:
        libs_of(h)
    out.append("## (a) headers reaching nlohmann or Bullet (direct or through the header named)")
    for lib in LIBS:
        hits = [h for h in headers if lib in reach[h]]
        out.append(f"{lib}: {len(hits)} of {len(headers)} headers")
        for h in hits:
            out.append(f"  {h}  via {reach[h][lib]}")
    return graph


def compiler_flags():
    with open(os.path.join(BUILD, "compile_commands.json")) as f:
        commands = json.load(f)
    args = shlex.split(next(c for c in commands if "/engine/core/" in c["file"])["command"])
    flags = [a for a in args if a.startswith(("-I", "-std", "-D", "-g", "-O"))]
    for i, a in enumerate(args):
        if a == "-isystem":
            flags += ["-isystem", args[i + 1]]
    return args[0], flags


def baseline_symbols(probe):
    """The library symbols of a unit that only includes the library's header."""
    compiler, flags = compiler_flags()
    obj = os.path.join(BUILD, "include_report_probe.o")
    subprocess.run([compiler, *flags, "-x", "c++", "-c", "-", "-o", obj], input=probe, text=True, check=True)
    names = symbol_names(obj)
    os.remove(obj)
    return names


def symbol_names(obj):
    text = subprocess.run(["nm", "-C", obj], capture_output=True, text=True).stdout
    return {line.split(" ", 2)[-1] for line in text.splitlines() if line.strip()}


def tu_report(out):
    deps_text = subprocess.run(["ninja", "-C", BUILD, "-t", "deps"], capture_output=True, text=True, check=True).stdout
    units = {}
    current = None
    for line in deps_text.splitlines():
        if line and not line.startswith(" "):
            current = line.split(":")[0]
            units[current] = []
        elif current and line.strip():
            units[current].append(os.path.normpath(os.path.join(BUILD, line.strip())))
    # The deps log keeps units whose source has since moved or gone: count only the built tree's.
    units = {o: d for o, d in units.items() if o.endswith(".o") and d and os.path.isfile(d[0])}
    out.append("")
    out.append(f"## (a) translation units of {os.path.relpath(BUILD, ROOT)}: {len(units)} object files")
    for lib, rule in LIBS.items():
        baseline = baseline_symbols(rule["probe"])
        reached, used, wasted = [], [], []
        for obj, deps in sorted(units.items()):
            if not any(rule["dep"](d) for d in deps):
                continue
            reached.append(obj)
            own = symbol_names(os.path.join(BUILD, obj)) - baseline
            if any(rule["symbol"].search(name) for name in own):
                used.append(obj)
            else:
                wasted.append(obj)
        out.append(f"{lib}: reaches {len(reached)} units, used by {len(used)}, "
                   f"reaches without use (wasted includes): {len(wasted)}")
        for obj in wasted:
            out.append(f"  wasted: {deps_source(units[obj], obj)}")
    return units


def deps_source(deps, obj):
    return os.path.relpath(deps[0], ROOT) if deps else obj


def folder_cycles(graph, out):
    engine = {}
    for path in project_files(".h") + project_files(".cpp"):
        if not path.startswith("engine/"):
            continue
        ours = graph[path][0] if path in graph else direct_includes(path)[0]
        engine[path] = ours

    def folder(p):
        return p.split("/")[1] if p.count("/") >= 2 else "."

    edges = defaultdict(list)
    for path, ours in engine.items():
        for inc in ours:
            if inc.startswith("engine/") and folder(inc) != folder(path):
                edges[(folder(path), folder(inc))].append(f"{path} -> {inc}")
    succ = defaultdict(set)
    for a, b in edges:
        succ[a].add(b)
    # Strongly connected components (Tarjan): a component of more than one folder holds a cycle.
    index, low, on, stack, comps, counter = {}, {}, set(), [], [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(succ[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            comps.append(sorted(comp))

    for v in sorted({f for e in edges for f in e}):
        if v not in index:
            visit(v)
    out.append("")
    out.append("## (b) include cycles between engine folders")
    out.append("folder edges: " + ", ".join(f"{a}->{b}" for a, b in sorted(edges)))
    cyclic = [c for c in comps if len(c) > 1]
    out.append(f"folders caught in cycles: {len(cyclic)} group(s)" + "".join(f" {{{', '.join(c)}}}" for c in cyclic))
    for comp in cyclic:
        for (a, b), why in sorted(edges.items()):
            if a in comp and b in comp:
                out.append(f"  {a} -> {b}: " + "; ".join(why))


def fanout_and_probe(units, out):
    target = os.path.join(ROOT, "engine", "core", "Transform.h")
    hit = [o for o, d in units.items() if target in d]
    out.append("")
    out.append("## (c) fan-out and preprocessed size")
    out.append(f"object files depending on engine/core/Transform.h: {len(hit)} of {len(units)}")
    compiler, flags = compiler_flags()
    probe = os.path.join(ROOT, "tools", "includes", "reflect_probe.cpp")
    pre = subprocess.run([compiler, *flags, "-E", probe], capture_output=True, text=True, check=True).stdout
    with open(probe) as f:
        src_lines = len(f.read().splitlines())
    out.append(f"tools/includes/reflect_probe.cpp ({src_lines} lines, includes engine/assets/Reflect.h): "
               f"{len(pre.splitlines())} lines after the preprocessor")


def game_folders(out):
    edges = defaultdict(list)
    for path in project_files(".h") + project_files(".cpp"):
        if not path.startswith("game/") or path.count("/") < 2:
            continue
        a = path.split("/")[1]
        for inc in direct_includes(path)[0]:
            if inc.startswith("game/") and inc.count("/") >= 2 and inc.split("/")[1] != a:
                edges[(a, inc.split("/")[1])].append(f"{path} -> {inc}")
    out.append("")
    out.append("## (d) folder-level include graph of game/ (floors: " +
               " < ".join(sorted(set(GAME_FLOORS), key=lambda f: (GAME_FLOORS[f], f))) + ")")
    for (a, b), why in sorted(edges.items()):
        out.append(f"{a} -> {b}: {len(why)}")
    unknown = sorted({f for e in edges for f in e if f not in GAME_FLOORS})
    if unknown:
        out.append("folders without a floor: " + ", ".join(unknown))
    against = [(a, b) for (a, b) in sorted(edges) if GAME_FLOORS.get(a, -1) <= GAME_FLOORS.get(b, -1)]
    out.append(f"directions against the layering: {len(against)}")
    for a, b in against:
        out.append(f"  {a} -> {b}: " + "; ".join(edges[(a, b)]))


def main():
    out = [f"# include report of {subprocess.run(['git', '-C', ROOT, 'rev-parse', '--short', 'HEAD'], capture_output=True, text=True).stdout.strip()}"]
    if "--game-folders" in sys.argv[1:]:
        game_folders(out)
        print("\n".join(out))
        return
    graph = header_report(out)
    units = tu_report(out)
    folder_cycles(graph, out)
    fanout_and_probe(units, out)
    game_folders(out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
