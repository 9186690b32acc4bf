#!/usr/bin/env python3
"""Checks the link graph of the build (written by the root CMakeLists.txt at configure time:
the folder list, then each target's type, folder and direct links):
- no cycle between libraries;
- a folder holds one library at most (its subfolders are folders of their own);
- no library links a library of a folder listed after its own in VALMORA_FOLDERS;
- valmora-setup does not link Qt6::Widgets, directly or through a library;
- no library other than the main window's own links the main window library;
- the viewer and Mendrel do not link the main program's calculation library;
- no source outside platform/jet includes SQLite's header (so none can call it);
- no source outside platform/jet begins a transaction by hand: jet::Transaction does, so that
  every path out of a user action ends it.
Prints every violation and exits 1 when there is one."""
import argparse
import os
import re
import sys

MAIN_WINDOW = "vmainwindow"
CALCULATION = "vcalc"
# Programs that share a few helpers with the main program through the libraries below it.
WITHOUT_CALCULATION = ("quillet", "mendrel")
SQLITE_HEADER = re.compile(r'#\s*include\s*[<"]sqlite3\.h[>"]')
RAW_BEGIN = re.compile(r'(\.|->)\s*beginTrans\s*\(')
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY"}


def read_graph(path):
    """(graph: target -> direct links, libraries: target -> folder, folders in order)."""
    graph, libraries, folders = {}, {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "folders":
                folders = [x for x in parts[1].split(";") if x]
                continue
            name, kind, folder, links = parts
            graph[name] = {x for x in links.split(";") if x}
            if kind in LIBRARY_TYPES:
                libraries[name] = folder
    return graph, libraries, folders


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


def listed_folder(folder, folders):
    """The folder of the list that holds `folder` (itself or its nearest listed parent)."""
    while folder and folder not in folders:
        folder = os.path.dirname(folder)
    return folder if folder in folders else None


def problems(graph, libraries, folders):
    out = []
    for component in cycles(graph, set(libraries)):
        out.append("dependency cycle between libraries: " + " <-> ".join(component))
    by_folder = {}
    for lib, folder in libraries.items():
        by_folder.setdefault(folder, []).append(lib)
    for folder, libs in sorted(by_folder.items()):
        if len(libs) > 1:
            out.append(f"{folder} holds more than one library: {' '.join(sorted(libs))}")
    position = {f: i for i, f in enumerate(folders)}
    for lib, folder in sorted(libraries.items()):
        own = listed_folder(folder, position)
        for dep in sorted(graph.get(lib, ())):
            if dep not in libraries or own is None:
                continue
            theirs = listed_folder(libraries[dep], position)
            if theirs is not None and position[theirs] > position[own]:
                out.append(f"{lib} ({own}) links {dep} of {theirs}, listed after it in VALMORA_FOLDERS")
    if "valmora-setup" in graph and "Qt6::Widgets" in reachable(graph, "valmora-setup"):
        out.append("valmora-setup links Qt6::Widgets")
    for lib in sorted(libraries):
        if lib != MAIN_WINDOW and MAIN_WINDOW in reachable(graph, lib):
            out.append(f"{lib} links the main window library {MAIN_WINDOW}")
    for program in WITHOUT_CALCULATION:
        if program in graph and CALCULATION in reachable(graph, program):
            out.append(f"{program} links the calculation library {CALCULATION}")
    return out


def bypasses_of_jet(source):
    """Sources outside platform/jet that include SQLite's header or begin a transaction without
    the guard: the database layer is SQLite's one user and the guard the one way to begin."""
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
                    text = f.read()
                if SQLITE_HEADER.search(text):
                    out.append(f"{os.path.relpath(path, source)} includes SQLite outside platform/jet")
                for match in RAW_BEGIN.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    out.append(f"{os.path.relpath(path, source)}:{line} calls beginTrans(): use jet::Transaction")
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--graph", required=True, help="the graph the configuration wrote")
    parser.add_argument("--source")
    args = parser.parse_args()
    graph, libraries, folders = read_graph(args.graph)
    if MAIN_WINDOW not in graph or "valmora-setup" not in graph:
        print(f"{args.graph}: the graph lacks {MAIN_WINDOW} or valmora-setup")
        return 1
    found = problems(graph, libraries, folders)
    if args.source:
        found += bypasses_of_jet(args.source)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
