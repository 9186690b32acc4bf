"""On the link graph the configuration writes (cmake/Valmora.cmake, valmora_dependency_graph:
the folder list, the programs, then each target's type, folder and direct links):
- every library is named after its folder: the folder's path with "/" as "_" (valmora_library
  of cmake/Valmora.cmake names it so);
- no cycle between libraries;
- a folder holds one library at most (its subfolders are folders of their own);
- no library links a library of a folder listed after its own in VALMORA_FOLDERS;
- valmora-setup does not link Qt6::Widgets, directly or through a library;
- no rules library (a folder named rules, the calculation's own folders under valmora/calc
  but its forms, and setup/dataroot) links Qt6::Widgets, directly or through a library;
- no library other than the main window's own links the main window library;
- the viewer and Mendrel do not link the main program's calculation libraries (those under
  valmora/calc)."""
import os
import sys


def library_name(folder):
    """The name of the library of `folder`, a path from the repository root."""
    return folder.replace("/", "_")


MAIN_WINDOW = library_name("valmora/app")
CALCULATION = "valmora/calc"
# Programs that share a few helpers with the main program through the libraries below it.
WITHOUT_CALCULATION = ("quillet", "mendrel")
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY",
                 "INTERFACE_LIBRARY"}
QT_WIDGETS = "Qt6::Widgets"


class Graph:
    """The configuration's targets: direct links and folders, the programs, and the listed
    folders in their order."""

    def __init__(self, path):
        self.links, self.libraries, self.folder_of, self.folders, self.programs = {}, {}, {}, [], []
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if parts[0] in ("folders", "programs"):
                    setattr(self, parts[0], [x for x in parts[1].split(";") if x])
                    continue
                name, kind, folder, links = parts
                self.links[name] = {x for x in links.split(";") if x}
                self.folder_of[name] = folder
                if kind in LIBRARY_TYPES:
                    self.libraries[name] = folder

    def production(self):
        """The programs and every target they link."""
        found = set(self.programs)
        for program in self.programs:
            found |= reachable(self.links, program)
        return found & set(self.folder_of)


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


def is_calculation(folder):
    return folder == CALCULATION or folder.startswith(CALCULATION + "/")


def is_rules(folder):
    """The folders whose libraries hold rules without widgets."""
    parts = folder.split("/")
    return (parts[-1] == "rules" or folder == "setup/dataroot"
            or (is_calculation(folder) and folder != CALCULATION and parts[-1] != "forms"))


def problems(graph, libraries, folders):
    out = []
    for lib, folder in sorted(libraries.items()):
        if not folder:
            out.append(f"{lib} is defined in the root folder, which holds none: give it a folder")
        elif lib != library_name(folder):
            out.append(f"{lib} ({folder}) is not named after its folder: {library_name(folder)}")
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
    if "valmora-setup" in graph and QT_WIDGETS in reachable(graph, "valmora-setup"):
        out.append("valmora-setup links Qt6::Widgets")
    for lib, folder in sorted(libraries.items()):
        if is_rules(folder) and QT_WIDGETS in reachable(graph, lib):
            out.append(f"{lib}, a rules library ({folder}), links Qt6::Widgets")
    for lib in sorted(libraries):
        if lib != MAIN_WINDOW and MAIN_WINDOW in reachable(graph, lib):
            out.append(f"{lib} links the main window library {MAIN_WINDOW}")
    for program in WITHOUT_CALCULATION:
        if program not in graph:
            continue
        for lib in sorted(reachable(graph, program)):
            if lib in libraries and is_calculation(libraries[lib]):
                out.append(f"{program} links the calculation library {lib}")
    return out
