#!/usr/bin/env python3
"""Checks the link graph of the build (cmake --graphviz):
- no cycle between libraries;
- valmora-setup does not link Qt6::Widgets, directly or through a library;
- no library other than the main window's own links the main window library;
- no source outside platform/jet includes SQLite's header (so none can call it).
Prints every violation and exits 1 when there is one."""
import argparse
import os
import re
import subprocess
import sys

MAIN_WINDOW = "vmainwindow"
NODE = re.compile(r'^\s*"(\w+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
SQLITE_HEADER = re.compile(r'#\s*include\s*[<"]sqlite3\.h[>"]')
EDGE = re.compile(r'^\s*"(\w+)"\s*->\s*"(\w+)"')


def read_graph(path):
    names, shapes, edges = {}, {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = EDGE.match(line)
            if m:
                edges.setdefault(m.group(1), set()).add(m.group(2))
                continue
            m = NODE.match(line)
            if m:
                names[m.group(1)] = m.group(2)
                shapes[m.group(1)] = m.group(3)
    graph = {names[n]: set() for n in names}
    for a, targets in edges.items():
        graph[names[a]].update(names[b] for b in targets)
    libraries = {names[n] for n in names if shapes[n] != "egg"}
    return graph, libraries


def reachable(graph, start):
    seen, todo = set(), [start]
    while todo:
        for nxt in graph.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def cycles(graph, nodes):
    """Strongly connected components of more than one node, or with a self loop (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, ()):
            if w not in nodes:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1 or v in graph.get(v, ()):
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def problems(graph, libraries):
    out = []
    for component in cycles(graph, libraries):
        out.append("dependency cycle between libraries: " + " <-> ".join(component))
    if "valmora-setup" in graph and "Qt6::Widgets" in reachable(graph, "valmora-setup"):
        out.append("valmora-setup links Qt6::Widgets")
    for lib in sorted(libraries):
        if lib != MAIN_WINDOW and MAIN_WINDOW in reachable(graph, lib):
            out.append(f"{lib} links the main window library {MAIN_WINDOW}")
    return out


def sqlite_outside_jet(source):
    """Sources outside platform/jet that include SQLite's header: the database layer is its one user."""
    jet = os.path.join(source, "platform", "jet")
    out = []
    for folder, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        if os.path.commonpath([folder, jet]) == jet:
            continue
        for name in files:
            if name.endswith((".cpp", ".h")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    if SQLITE_HEADER.search(f.read()):
                        out.append(f"{os.path.relpath(path, source)} includes SQLite outside platform/jet")
    return out


def generate(cmake, source, work):
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "CMakeGraphVizOptions.cmake"), "w") as f:
        f.write("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
    dot = os.path.join(work, "libraries.dot")
    subprocess.run([cmake, "-S", source, "-B", work, "-G", "Ninja", f"--graphviz={dot}"],
                   check=True, stdout=subprocess.DEVNULL)
    return dot


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dot", help="a graph already written by cmake --graphviz")
    parser.add_argument("--cmake")
    parser.add_argument("--source")
    parser.add_argument("--work")
    args = parser.parse_args()
    dot = args.dot or generate(args.cmake, args.source, args.work)
    graph, libraries = read_graph(dot)
    if MAIN_WINDOW not in graph or "valmora-setup" not in graph:
        print(f"{dot}: the graph lacks {MAIN_WINDOW} or valmora-setup")
        return 1
    found = problems(graph, libraries)
    if args.source:
        found += sqlite_outside_jet(args.source)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
