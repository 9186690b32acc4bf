#!/usr/bin/env python3
"""Checks the link graph of the build (written by the root CMakeLists.txt at configure time:
the folder list, then each target's type, folder and direct links):
- every library is named after its folder: the folder's path with "/" as "_" (valmora_library
  of cmake/Valmora.cmake names it so);
- no cycle between libraries;
- a folder holds one library at most (its subfolders are folders of their own);
- no library links a library of a folder listed after its own in VALMORA_FOLDERS;
- valmora-setup does not link Qt6::Widgets, directly or through a library;
- no rules library (a folder named rules, the calculation's own folders under valmora/calc
  but its forms, and setup/dataroot) links Qt6::Widgets, directly or through a library, nor
  includes a header of Qt Widgets;
- no library other than the main window's own links the main window library;
- the viewer and Mendrel do not link the main program's calculation libraries (those under
  valmora/calc);
- a target's sources, and the headers they include, include only headers of the target's own
  folder and of the folders of the libraries it links, directly or not;
- nothing outside valmora/ includes a header of the main program's folder, but a test, a
  benchmark or test support, which may drive the main program: what programs share lives in
  shared/;
- no header outside testing/ folders and fixtures/ is included only by tests, benchmarks and
  test support: test support lives in the testing/ folder of what it supports;
- no source outside platform/jet includes SQLite's header (so none can call it);
- no source outside platform/jet begins a transaction by hand: jet::Transaction does, so that
  every path out of a user action ends it;
- no source outside platform/files removes or renames a file or folder itself (the standard
  library's, POSIX's or Qt's calls): files::remove, files::removeAll and files::rename do, so
  that links are not followed, what stays is reported and the crash-state tests see each
  change. Tests, benchmarks and test support may set up states with raw calls.
Prints every violation and exits 1 when there is one."""
import argparse
import os
import re
import sys

def library_name(folder):
    """The name of the library of `folder`, a path from the repository root."""
    return folder.replace("/", "_")


MAIN_WINDOW = library_name("valmora/app")
CALCULATION = "valmora/calc"
# Programs that share a few helpers with the main program through the libraries below it.
WITHOUT_CALCULATION = ("quillet", "mendrel")
SQLITE_HEADER = re.compile(r'#\s*include\s*[<"]sqlite3\.h[>"]')
RAW_BEGIN = re.compile(r'(\.|->)\s*beginTrans\s*\(')
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY",
                 "INTERFACE_LIBRARY"}
QT_WIDGETS = "Qt6::Widgets"
# Qt Core's include path reaches Qt Widgets' headers by their module folder.
WIDGETS_HEADER = re.compile(r'^\s*#\s*include\s*<QtWidgets\b', re.M)


class Graph:
    """The configuration's targets: direct links, folders, sources, and the listed folders in
    their order."""

    def __init__(self, path):
        self.links, self.libraries, self.folder_of, self.sources, self.folders = {}, {}, {}, {}, []
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if parts[0] == "folders":
                    self.folders = [x for x in parts[1].split(";") if x]
                    continue
                name, kind, folder, links, sources = parts
                self.links[name] = {x for x in links.split(";") if x}
                self.folder_of[name] = folder
                self.sources[name] = [x for x in sources.split(";") if x and not x.startswith("$<")]
                if kind in LIBRARY_TYPES:
                    self.libraries[name] = folder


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


MAIN_PROGRAM_FOLDER = "valmora"


def is_test(target, folder):
    """Test programs (test_*), benchmarks (*bench*) and test support (a testing/ folder)."""
    return target.startswith("test_") or "bench" in target or "testing" in folder.split("/")


def in_main_program(folder):
    return folder.split("/")[0] == MAIN_PROGRAM_FOLDER


QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def includes_of(path, source, cache):
    """The project headers `path` includes (beside it or by their path from the root), with
    the line of each; `cache` keeps each file's read once."""
    if path not in cache:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        found = []
        for match in QUOTED_INCLUDE.finditer(text):
            name = match.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            rooted = os.path.join(source, name)
            header = beside if os.path.exists(beside) else rooted if os.path.exists(rooted) else None
            if header:
                found.append((header, text.count("\n", 0, match.start()) + 1))
        cache[path] = found
    return cache[path]


def sources_of(g, source, target):
    """The target's sources of the tree, as paths."""
    paths = [os.path.normpath(s if os.path.isabs(s) else os.path.join(source, g.folder_of[target], s))
             for s in g.sources[target]]
    return [p for p in paths if p.startswith(source + os.sep) and os.path.exists(p)]


def includes_outside_links(g, source, cache=None):
    """Includes, direct or through other headers, of a header whose folder the including
    target does not reach through its links: the include graph must not hide a dependency
    the link graph does not have."""
    position = {f: i for i, f in enumerate(g.folders)}
    cache = {} if cache is None else cache
    out = set()
    for target, folder in sorted(g.folder_of.items()):
        allowed = {listed_folder(folder, position)} | {
            listed_folder(g.libraries[d], position) for d in reachable(g.links, target) if d in g.libraries}
        todo = sources_of(g, source, target)
        seen = set(todo)
        while todo:
            path = todo.pop()
            for header, line in includes_of(path, source, cache):
                theirs = listed_folder(os.path.relpath(os.path.dirname(header), source), position)
                if theirs is not None and theirs not in allowed:
                    out.add(f"{os.path.relpath(path, source)}:{line} includes "
                            f"{os.path.relpath(header, source)}, of {theirs}, which {target} does not link")
                if theirs and in_main_program(theirs) and not in_main_program(folder) and not is_test(target, folder):
                    out.add(f"{os.path.relpath(path, source)}:{line} includes "
                            f"{os.path.relpath(header, source)} of the main program into {target}")
                if header not in seen:
                    seen.add(header)
                    todo.append(header)
    return sorted(out)


def in_test_support_place(rel):
    """A file of a testing/ folder or of fixtures/, where test support lives."""
    parts = rel.split("/")
    return "testing" in parts[:-1] or parts[0] == "fixtures"


def test_support_outside_testing(g, source, cache=None):
    """Headers outside testing/ folders (and fixtures/) that only tests include: a header whose
    includers are all sources of test programs, benchmarks or test support, or files of a
    testing/ folder, or headers of that kind themselves, is test support, and lives in the
    testing/ folder of what it supports."""
    cache = {} if cache is None else cache
    targets_of = {}
    for target in g.folder_of:
        for path in sources_of(g, source, target):
            targets_of.setdefault(path, set()).add(target)
    includers, todo = {}, list(targets_of)
    seen = set(todo)
    while todo:
        path = todo.pop()
        for header, _ in includes_of(path, source, cache):
            includers.setdefault(header, set()).add(path)
            if header not in seen:
                seen.add(header)
                todo.append(header)

    def test_only(path):
        targets = targets_of.get(path)
        return (in_test_support_place(os.path.relpath(path, source))
                or bool(targets) and all(is_test(t, g.folder_of[t]) for t in targets))

    support = {p for p in seen if test_only(p)}
    grown = True
    while grown:
        grown = False
        for header, users in includers.items():
            if header not in support and users and users <= support:
                support.add(header)
                grown = True
    return sorted(f"{os.path.relpath(h, source)} is test support (only tests include it) "
                  f"outside a testing/ folder" for h in support
                  if h.endswith((".h", ".hpp")) and not in_test_support_place(os.path.relpath(h, source)))


def widgets_in_rules(g, source):
    """Sources and headers of a rules library's folder (its subfolders too, but those holding
    a library of their own) that include a header of Qt Widgets."""
    listed = set(g.libraries.values())
    out = []
    for lib, folder in sorted(g.libraries.items()):
        if not is_rules(folder):
            continue
        top = os.path.join(source, folder)
        for here, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs
                             if os.path.relpath(os.path.join(here, d), source) not in listed)
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(here, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in WIDGETS_HEADER.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    out.append(f"{os.path.relpath(path, source)}:{line} includes Qt Widgets "
                               f"into {lib}, a rules library")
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


FILES = os.path.join("platform", "files")
FS_ALIAS = re.compile(r'\bnamespace\s+(\w+)\s*=\s*(?:::)?std::filesystem\s*;')
# Calls that remove or rename, but the standard algorithm std::remove (told apart by its
# arguments) and members of other classes.
RAW_REMOVAL = re.compile(
    r'(?P<call>(?:\bstd::(?:filesystem::)?|\bQFile::|\bQDir::|(?<![\w.>:])::|(?<![\w.>:]))'
    r'(?:remove_all|remove|rename|unlinkat|unlink|rmdir|renameat2|renameat)'
    r'|\b\w+::(?:remove_all|remove|rename)|(?:\.|->)\s*removeRecursively)\s*\(')
UNQUALIFIED = {"remove", "rename"}  # too common as members' names to refuse unqualified


def code_only(text):
    """`text` with comments, string and character literals blanked (lines kept)."""
    out, i, n = [], 0, len(text)
    raw = re.compile(r'R"([^(\s]*)\(')
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif (m := raw.match(text, i)) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            j = text.find(")" + m.group(1) + '"', m.end())
            j = n if j < 0 else j + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'" and not (i > 0 and text[i - 1].isalnum()):  # a digit separator opens none
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def argument_count(text, start):
    """The number of arguments of the call whose opening parenthesis is at `start`."""
    depth, count, empty = 0, 1, True
    for c in text[start:]:
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return 0 if empty else count
        elif c == "," and depth == 1:
            count += 1
        elif not c.isspace() and depth >= 1:
            empty = False
    return count


def is_test_source(relative):
    """Tests, benchmarks and test support."""
    name = os.path.basename(relative)
    return name.endswith("_test.cpp") or "bench" in name or in_test_support_place(relative)


def raw_removals(source):
    """Calls outside platform/files that remove or rename a file or folder by themselves."""
    source = os.path.abspath(source)
    files_folder = os.path.join(source, FILES)
    out = []
    for folder, dirs, names in os.walk(source):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
        if os.path.commonpath([folder, files_folder]) == files_folder:
            continue
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source)
            if is_test_source(relative):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = code_only(f.read())
            aliases = {"fs"} | set(FS_ALIAS.findall(text))
            for match in RAW_REMOVAL.finditer(text):
                call = re.sub(r"\s+", "", match.group("call"))
                qualifier, _, function = call.rpartition("::")
                if call.endswith("removeRecursively"):
                    pass
                elif "::" not in call and function in UNQUALIFIED:
                    continue
                elif qualifier not in ("", "std", "std::filesystem", "QFile", "QDir") and qualifier not in aliases:
                    continue
                elif call == "std::remove" and argument_count(text, match.end() - 1) != 1:
                    continue  # the algorithm
                line = text.count("\n", 0, match.start()) + 1
                instead = "files::rename" if "rename" in function else "files::remove or files::removeAll"
                out.append(f"{relative}:{line} calls {call}: use {instead}")
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--graph", required=True, help="the graph the configuration wrote")
    parser.add_argument("--source")
    args = parser.parse_args()
    g = Graph(args.graph)
    if MAIN_WINDOW not in g.links or "valmora-setup" not in g.links:
        print(f"{args.graph}: the graph lacks {MAIN_WINDOW} or valmora-setup")
        return 1
    found = problems(g.links, g.libraries, g.folders)
    if args.source:
        cache = {}
        found += includes_outside_links(g, args.source, cache)
        found += test_support_outside_testing(g, args.source, cache)
        found += bypasses_of_jet(args.source)
        found += widgets_in_rules(g, args.source)
        found += raw_removals(args.source)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
