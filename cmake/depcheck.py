#!/usr/bin/env python3
"""Checks the libraries' dependencies on what the configuration and the build produced.

On the link graph the configuration writes (cmake/Valmora.cmake, valmora_dependency_graph:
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
  valmora/calc).

Production is the programs and what they link; every other target is a test, a benchmark or
test support, whatever its files are called. On the compiler's own include lists (the
depfiles ninja keeps) of every object the build compiled:
- a target includes only headers of its own folder and of the folders of the libraries it
  links, directly or not;
- nothing outside valmora/ but tests, benchmarks and test support includes a header of the
  main program's folder: what programs share lives in shared/;
- no header outside testing/ folders and fixtures/ is included by tests, benchmarks and test
  support alone (test support lives in the testing/ folder of what it supports), and no
  production target includes a header of those places;
- no rules library includes a header of Qt Widgets, however the include is spelt;
- no object of the main window library but the window's own (fmdiMain.cpp, a unit of its
  own) reads the window's header: its parts reach it through an interface it implements;
- a layer's internal headers (in an internal/ folder) are included by its own folder and its
  subfolders alone;
- every header sits in a listed folder, fixtures/ or a testing/ folder: one in a folder no
  library owns escapes the rules above;
- production code drops a result only by discard(result, reason) (platform/files/discard.h),
  whose reason the compiler requires: no (void), static_cast<void>, std::ignore = nor
  [[maybe_unused]], no if or switch on a result with an empty body, and the reason is a literal
  at the call, neither a name nor a macro's, and no macro calls discard;
- no file but the database layer's header (its friend declaration) and its testing/ folder
  names the layer's test hooks, which reach inside it: any other file could define them;
- no file of the tree the compiler read, tests included, and no compile line defines private,
  protected, public, class or struct as a macro, which would open what a class keeps to itself
  (the layer's own calls and its test hooks' friendship) to any file;
- every error production code catches with catch (...) and keeps is served by the one trap or
  listed with its reason in cmake/traps.txt, an entry for each catch, each entry matching.

On the objects' symbols (nm):
- no production object outside platform/files removes or renames a file or folder itself
  (the standard library's, POSIX's or Qt's calls, QSaveFile's commit among them), nor runs
  a shell command or a raw system call: files::remove, files::removeAll, files::rename and
  files::replaceFile do, so that links are not
  followed, what stays is reported and the crash-state tests see each change; tests,
  benchmarks and test support may set up states with raw calls;
- no production object outside platform/process starts a program (exec*, posix_spawn*,
  QProcess's starts; the console window reads its program's output through the launcher),
  and none but the viewer's binding of the rendering library looks a function up by name
  (dlsym), which would pass every rule on symbols;
- no object outside platform/jet calls SQLite or the database's own transaction calls;
- every slot a production object gives Qt (connect, a timer's functor) is a trappedslot::Slot
  or a member of Qt's own, or is listed with its reason in cmake/traps.txt, an entry for each;
- no production object syncs a whole file system (syncfs, sync): an action syncs what it
  wrote, and does not wait for every other program's writes;
- no object of a rules library calls Qt Widgets or names one of its classes in a symbol (a
  function taking a QWidget*, say); a class only declared and never used leaves nothing.
Prints every violation and exits 1 when there is one."""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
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


MAIN_PROGRAM_FOLDER = "valmora"
FILES = "platform/files"
JET = "platform/jet"
JET_LIBRARY = library_name(JET)
# A layer's headers that are no part of its interface sit in its folder of this name.
INTERNAL = "internal"
OBJECT_OF = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")


def in_main_program(folder):
    return folder.split("/")[0] == MAIN_PROGRAM_FOLDER


def in_test_support_place(rel):
    """A file of a testing/ folder or of fixtures/, where test support lives."""
    parts = rel.split("/")
    return "testing" in parts[:-1] or parts[0] == "fixtures"


class Build:
    """What the build produced: each target's objects, the files the compiler read for each
    (ninja's log of the depfiles) and the objects' symbols (nm)."""

    def __init__(self, directory, tools):
        self.directory, self.tools = os.path.abspath(directory), tools
        self.objects, self.unbuilt, self.files = {}, [], {}
        listed = self.run([tools["ninja"], "-C", self.directory, "-t", "targets", "all"])
        for line in listed.splitlines():
            output, _, rule = line.rpartition(": ")
            target = OBJECT_OF.search(output)
            if output.endswith(".o") and target and "COMPILER__" in rule:
                path = os.path.join(self.directory, output)
                self.objects.setdefault(target.group(1), []).append(path)
                if not os.path.exists(path):
                    self.unbuilt.append(output)
        objects = [o for objs in self.objects.values() for o in objs if os.path.exists(o)]
        for i in range(0, len(objects), 500):
            self.read_deps(objects[i:i + 500])
        self.symbol_cache, self.code_cache = {}, {}

    @staticmethod
    def run(command, stdin=None):
        return subprocess.run(command, input=stdin, capture_output=True, text=True, check=True,
                              errors="replace").stdout

    def read_deps(self, objects):
        relative = [os.path.relpath(o, self.directory) for o in objects]
        current = None
        for line in self.run([self.tools["ninja"], "-C", self.directory, "-t", "deps"] + relative).splitlines():
            if line and not line[0].isspace():
                current = os.path.normpath(os.path.join(self.directory, line.split(": #deps")[0]))
                self.files[current] = []
            elif line.strip() and current:
                self.files[current].append(os.path.normpath(os.path.join(self.directory, line.strip())))
        self.unbuilt += [os.path.relpath(o, self.directory) for o in objects if o not in self.files]

    def files_of(self, target, source):
        """The files of the tree the compiler read for the target's objects (sources and
        headers, none generated into the build)."""
        found = set()
        for obj in self.objects.get(target, ()):
            for path in self.files.get(obj, ()):
                if path.startswith(source + os.sep) and not path.startswith(self.directory + os.sep):
                    found.add(path)
        return found

    def files_of_all(self, source, targets=None):
        """files_of every target the build compiled, or of `targets` alone."""
        found = set()
        for target in self.objects:
            if targets is None or target in targets:
                found |= self.files_of(target, source)
        return found

    def read_files(self, target):
        """Every file the compiler read for the target's objects, system headers included."""
        return {p for obj in self.objects.get(target, ()) for p in self.files.get(obj, ())}

    def load_symbols(self, targets):
        """Reads the objects' symbols of `targets`, four nm at a time."""
        todo = [t for t in targets if t not in self.symbol_cache]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            for target, found in zip(todo, pool.map(self.read_symbols, todo)):
                self.symbol_cache[target] = found

    def read_symbols(self, target):
        """{mangled symbol: (undefined, its first object)} of the target's objects."""
        found = {}
        objects = [o for o in self.objects.get(target, ()) if os.path.exists(o)]
        for line in self.run([self.tools["nm"], "-A"] + objects).splitlines() if objects else ():
            obj, _, rest = line.partition(":")
            fields = rest.split()
            if len(fields) >= 2 and fields[-1] not in found:
                found[fields[-1]] = (fields[-2] == "U", os.path.relpath(obj, self.directory))
        return found

    def symbols(self, target):
        self.load_symbols([target])
        return self.symbol_cache[target]

    def demangled(self, names):
        """{mangled: demangled} of `names`."""
        names = sorted(names)
        filt = os.path.join(os.path.dirname(self.tools["nm"]), "c++filt")
        out = self.run([filt if os.path.exists(filt) else "c++filt"], "\n".join(names) + "\n").splitlines()
        return dict(zip(names, out))

    def compile_lines(self):
        """{object: its compile command} of the objects the build compiles (ninja's compdb)."""
        known = {os.path.normpath(o) for objs in self.objects.values() for o in objs}
        lines = json.loads(self.run([self.tools["ninja"], "-C", self.directory, "-t", "compdb"]))
        return {path: e["command"] for e in lines
                if (path := os.path.normpath(os.path.join(e["directory"], e["output"]))) in known}

    def code_of(self, path):
        """code_only of a file of the tree, read once."""
        if path not in self.code_cache:
            with open(path, encoding="utf-8", errors="replace") as f:
                self.code_cache[path] = code_only(f.read())
        return self.code_cache[path]

    def widgets(self):
        """Qt Widgets' own symbols (mangled) and the names of its classes."""
        if not self.tools.get("widgets"):
            return set(), set()
        names = set()
        for line in self.run([self.tools["nm"], "-D", "--defined-only", self.tools["widgets"]]).splitlines():
            fields = line.split()
            if len(fields) == 3:
                names.add(fields[2].split("@")[0])
        classes = {m.group(2) for n in names if (m := re.fullmatch(r"_ZTI(\d+)(\w+)", n))
                   and len(m.group(2)) == int(m.group(1))}
        return names, classes


def read_tools(path):
    with open(path, encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("\t", 1) for line in f if "\t" in line)


def folder_index(g):
    return {f: i for i, f in enumerate(g.folders)}


def is_header(rel):
    return rel.endswith((".h", ".hpp"))


def internal_to(rel):
    """The folder whose internal/ folder holds `rel`; None for a file of no internal/ folder."""
    parts = rel.split("/")[:-1]
    return "/".join(parts[:parts.index(INTERNAL)]) if INTERNAL in parts else None


def include_problems(g, build, source):
    """What the compiler's include lists show: headers of folders a target does not link, of
    folders no library owns and internal to another folder, the main program's headers outside
    it, test support outside its places and in production, Qt Widgets in a rules library."""
    position = folder_index(g)
    production = g.production()
    out = set()
    includers = {}
    for target in sorted(build.objects):
        if target not in g.folder_of:
            continue
        folder = g.folder_of[target]
        allowed = {listed_folder(folder, position)} | {
            listed_folder(g.libraries[d], position) for d in reachable(g.links, target) if d in g.libraries}
        for path in sorted(build.files_of(target, source)):
            rel = os.path.relpath(path, source)
            includers.setdefault(rel, set()).add(target)
            theirs = listed_folder(os.path.dirname(rel), position)
            if theirs is not None and theirs not in allowed:
                out.add(f"{target} includes {rel}, of {theirs}, which it does not link")
            if theirs is None and is_header(rel) and not in_test_support_place(rel):
                out.add(f"{rel} sits in a folder no library owns: move it to the folder of the library it belongs to")
            layer = internal_to(rel)
            if layer is not None and folder != layer and not folder.startswith(layer + "/"):
                out.add(f"{target} includes {rel}, internal to {layer}")
            if theirs and in_main_program(theirs) and not in_main_program(folder) and target in production:
                out.add(f"{target} includes {rel} of the main program")
            if target in production and in_test_support_place(rel) and is_header(rel) \
                    and not in_test_support_place(folder + "/"):
                out.add(f"{target}, production code, includes {rel}, test support")
        if target in g.libraries and is_rules(folder):
            for path in sorted(build.read_files(target)):
                if "/QtWidgets/" in path:
                    out.add(f"{target}, a rules library ({folder}), includes Qt Widgets' {os.path.basename(path)}")
                    break
    for target in sorted(production):
        if in_test_support_place(g.folder_of[target] + "/"):
            out.add(f"{target}, test support, is linked into the programs")
    for rel, targets in sorted(includers.items()):
        if is_header(rel) and not in_test_support_place(rel) and not targets & production:
            out.add(f"{rel} is test support (only tests include it) outside a testing/ folder")
    return sorted(out)


MAIN_WINDOW_FILE = "valmora/app/fmdiMain"


def main_window_problems(build, source):
    """Objects of the main window library other than the window's own that read its header."""
    header = os.path.join(source, MAIN_WINDOW_FILE + ".h")
    own = "/" + os.path.basename(MAIN_WINDOW_FILE) + ".cpp.o"
    return [f"{os.path.relpath(obj, build.directory)} reads {MAIN_WINDOW_FILE}.h: the window depends on "
            f"its library's other files, which reach it through WindowHost, and is a unit of its own"
            for obj in sorted(build.objects.get(MAIN_WINDOW, ()))
            if not obj.endswith(own) and header in build.files.get(obj, ())]


# What removes or renames a file or folder, or runs a command that can: C names as they are,
# C++ names demangled.
RAW_CALLS = {"remove", "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir", "system",
             "popen", "syscall"}
RAW_MEMBERS = re.compile(
    r"std::(?:\w+::)*filesystem::(?:\w+::)*(?:remove|remove_all|rename)\("
    r"|QFile::(?:remove|rename|moveToTrash)\(|QSaveFile::commit\("
    r"|QDir::(?:remove|rename|rmdir|rmpath|removeRecursively)\("
    r"|QTemporaryDir::(?:remove\(|~QTemporaryDir\()|QTemporaryFile::~QTemporaryFile\(")
# What starts a program: only the launcher does (platform/process), so that what runs is
# seen in one place and a command of a shell cannot remove what the file layer would keep.
STARTS = {"execl", "execle", "execlp", "execv", "execve", "execvp", "execvpe", "execveat", "fexecve",
          "posix_spawn", "posix_spawnp"}
QT_STARTS = re.compile(r"QProcess::(?:start|startDetached|startCommand|execute)\(")
PROCESS = "platform/process"
# A function looked up by name (dlsym) is no symbol of the object: it could be any of those
# refused here. Only the binding of the rendering library's own exports looks one up.
BY_NAME = {"dlsym", "dlvsym"}
BINDS_BY_NAME = {"viewer/rules"}
# Every function of the SQLite library starts so.
SQLITE_PREFIX = "sqlite3_"
SQLITE = re.compile(re.escape(SQLITE_PREFIX) + r"\w+$")
WHOLE_SYNCS = {"syncfs", "sync"}
JET_TRANSACTIONS = re.compile(r"jet::(?:Database|Workspace)::(?:beginTrans|commitTrans|rollback)\(")


def instead_of(name):
    """The file layer's call, or the launcher, to use instead of a raw one."""
    if name in ("system", "popen", "syscall"):
        return "files::remove, files::removeAll or files::rename, and platform/process to start a program"
    if name.startswith("QSaveFile::"):
        return "files::replaceFile"
    return "files::rename" if "rename" in name else "files::remove or files::removeAll"


# A cheap look at a mangled name before it is demangled.
# The file layer's hooks: a test's observer of every change, which may fail any of them, and the
# database layer's report of its open transactions, which the refusal of a change inside one
# stands on. Production that set either elsewhere would switch the file layer's checks off.
FILES_TEST_HOOKS = re.compile(r"files::observeChanges\(")
FILES_JET_HOOKS = re.compile(r"files::(?:watchTransactions\(|DatabasesOwnWork::DatabasesOwnWork\()")
SUSPECT = re.compile(r"filesystem|QFile|QSaveFile|QDir|QTemporary|QProcess|3jet|5files")


def symbol_problems(g, build):
    """What the objects call: removals and renames outside the file layer, SQLite and the
    database's transaction calls outside it, the file layer's hooks, Qt Widgets in a rules
    library."""
    position = folder_index(g)
    production = g.production()
    targets = sorted(t for t in build.objects if t in g.folder_of)
    build.load_symbols(targets)
    suspects = {n for t in targets for n, (undefined, _) in build.symbols(t).items()
                if undefined and SUSPECT.search(n)}
    names = build.demangled(suspects)
    widget_symbols, named = None, None
    out = []
    for target in targets:
        folder = g.folder_of[target]
        own = listed_folder(folder, position) or folder
        for symbol, (undefined, obj) in sorted(build.symbols(target).items()):
            if not undefined:
                continue
            name = names.get(symbol, symbol)
            if target in production and own != FILES and (name in RAW_CALLS or RAW_MEMBERS.match(name)):
                out.append(f"{target} ({obj}) calls {name}: use {instead_of(name)}")
            if target in production and own != PROCESS and (name in STARTS or QT_STARTS.match(name)):
                out.append(f"{target} ({obj}) calls {name}: start programs through platform/process's launcher")
            if target in production and own not in BINDS_BY_NAME and name in BY_NAME:
                out.append(f"{target} ({obj}) calls {name}: a function looked up by name escapes this check; "
                           "call it by its name")
            if target in production and name in WHOLE_SYNCS:
                out.append(f"{target} ({obj}) calls {name}, a sync of a whole file system: "
                           "sync what the action wrote (files::flushFile, files::flushTree, files::BatchedFlushes)")
            if target in production and FILES_TEST_HOOKS.match(name):
                out.append(f"{target} ({obj}) calls {name}, a test's hook: production observes no file change")
            if target in production and own != JET and FILES_JET_HOOKS.match(name):
                out.append(f"{target} ({obj}) calls {name} outside {JET}: only the database layer reports its "
                           "transactions and marks its own file work")
            if own != JET and (SQLITE.match(name) or JET_TRANSACTIONS.match(name)):
                out.append(f"{target} ({obj}) calls {name} outside {JET}: use jet::Transaction and jet's calls")
        if target in g.libraries and is_rules(folder):
            if widget_symbols is None:
                widget_symbols, classes = build.widgets()
                # A class's name in a mangled name: its length, then the name.
                named = re.compile(r"(?<![0-9])(?:" + "|".join(f"{len(c)}{c}" for c in sorted(classes)) + r")"
                                   if classes else r"(?!)")
            symbols = build.symbols(target)
            used = sorted(n for n, (undefined, _) in symbols.items() if undefined and n in widget_symbols)
            if used:
                out.append(f"{target}, a rules library ({folder}), calls Qt Widgets: "
                           f"{build.demangled(used[:1])[used[0]]}")
            naming = sorted(n for n in symbols if n.startswith("_Z") and named.search(n))
            if naming:
                out.append(f"{target}, a rules library ({folder}), names a class of Qt Widgets: "
                           f"{build.demangled(naming[:1])[naming[0]]}")
    return out


TOKENS = re.compile(
    r'//[^\n]*|/\*.*?(?:\*/|\Z)'
    r'|(?<![\w])(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"'
    r'|(?<![\w])(?:u8|[uUL])?"(?:\\.|[^"\\\n])*"'
    r"|(?<![\w'])(?:u8|[uUL])?'(?:\\.|[^'\\\n])*'", re.S)


def code_only(text):
    """`text` with comments blanked and string and character literals emptied, lines kept."""
    def blank(m):
        piece = m.group()
        lines = "\n" * piece.count("\n")
        return lines if piece.startswith("/") else piece[0] * 2 + lines if piece[0] in "\"'" else '""' + lines
    return TOKENS.sub(blank, text)


# Every way to drop a result but the one call that says why (platform/files/discard.h).
DISCARD = re.compile(r"static_cast\s*<\s*void\s*>\s*\(|std::ignore\s*=|\(\s*void\s*\)|\[\[\s*maybe_unused\s*\]\]")


# A test of a result whose body does nothing, and no else: `if (f()) {}` drops it unseen.
EMPTY_TEST = re.compile(r"\b(?:if|switch)\s*(?:constexpr\s*)?\(")
DISCARD_CALL = re.compile(r"\bdiscard\s*\(")
# A reason as code_only leaves it: string literals, emptied, side by side.
LITERALS = re.compile(r'\s*(?:(?:u8|[uUL])?""\s*)+')
DISCARD_HEADER = "platform/files/discard.h"


def closing(code, start):
    """The index past the bracket that closes the one before `start`, and the index of the last
    comma at its own depth (None when it holds none)."""
    depth, last, i = 1, None, start
    while depth and i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 1:
            last = i
        i += 1
    return i, last


def in_macro(code, at):
    """Whether `at` lies in a #define, its continued lines included."""
    start = code.rfind("\n", 0, at) + 1
    while start > 1 and code[start - 2] == "\\":
        start = code.rfind("\n", 0, start - 1) + 1
    return re.match(r"\s*#\s*define\b", code[start:]) is not None


def discards_without_reason(build, g, source):
    """Discards in production code other than discard(result, reason): (void) casts,
    static_cast<void>, std::ignore =, [[maybe_unused]] and an if or switch on a result with an
    empty body carry no reason the build sees; nor does a reason that is no literal at the call
    (a name, a macro's) or a discard a macro makes for all its uses."""
    paths = build.files_of_all(source, g.production())
    out = []
    for path in sorted(paths):
        rel = os.path.relpath(path, source)
        code = build.code_of(path)
        found = {}

        def note(at, what):
            found.setdefault(code.count("\n", 0, at) + 1, what)

        for match in DISCARD.finditer(code):
            before = code[:match.start()].rstrip()
            if match.group().startswith("(") and before and (before[-1].isalnum() or before[-1] in "_)"):
                continue  # a parameter list: f(void)
            note(match.start(), "discards a result without its reason: use discard(result, reason)")
        for match in EMPTY_TEST.finditer(code):
            end, _ = closing(code, match.end())
            if re.match(r"\s*(?:\{\s*\}|;)(?!\s*else\b)", code[end:]):
                note(match.start(), "tests a result and does nothing with it: use discard(result, reason)")
        for match in DISCARD_CALL.finditer(code) if rel != DISCARD_HEADER else ():
            end, comma = closing(code, match.end())
            if in_macro(code, match.start()):
                note(match.start(), "discards in a macro, one reason for every use: call discard where the "
                                    "result is dropped")
            elif comma is None or not LITERALS.fullmatch(code[comma + 1:end - 1]):
                note(match.start(), "gives discard a reason that is no literal at the call: say why there, in words")
        out += [f"{rel}:{line} {what}" for line, what in sorted(found.items())]
    return out


# The class the database layer befriends for its tests; only its testing/ folder defines it.
JET_TEST_HOOKS = re.compile(r"\bTestHooks\b")
JET_HEADER = JET + "/jet.h"
JET_TESTING = JET + "/testing/"


def test_hook_problems(build, source):
    """Files other than the layer's header and testing/ folder that name its test hooks."""
    out = []
    for path in sorted(build.files_of_all(source)):
        rel = os.path.relpath(path, source)
        if rel == JET_HEADER or rel.startswith(JET_TESTING):
            continue
        code = build.code_of(path)
        for line in sorted({code.count("\n", 0, m.start()) + 1 for m in JET_TEST_HOOKS.finditer(code)}):
            out.append(f"{rel}:{line} names the database layer's test hooks, defined in {JET_TESTING} alone")
    return out


# A macro of these names turns what a class keeps to itself public (`private` as public, `class`
# as struct): the layer's own calls, and its friend TestHooks to whoever defines it. No code
# needs one, tests included. Comments between the words are blanked by code_only; `%:` is `#`.
ACCESS_WORDS = ("private", "protected", "public", "class", "struct")
ACCESS_DEFINE = re.compile(r"^[ \t]*(?:#|%:)(?:\s|\\\n)*define(?:\s|\\\n)+(" + "|".join(ACCESS_WORDS) + r")\b",
                           re.M)
# -Dname, -D name, -Dname=value and gcc's --define-macro spellings on a compile line.
ACCESS_FLAG = re.compile(r"(?:^|\s)['\"]?(?:-D|--define-macro[=\s])\s*['\"]?(" + "|".join(ACCESS_WORDS)
                         + r")(?![\w])")


def access_defines(code):
    """[(line, word)] of the definitions of an access word or class key in `code` (code_only's text)."""
    return [(code.count("\n", 0, m.start()) + 1, m.group(1)) for m in ACCESS_DEFINE.finditer(code)]


def access_define_problems(build, source):
    """Files of the tree the compiler read, and compile lines, that define an access word or a
    class key as a macro."""
    out = []
    for path in sorted(build.files_of_all(source)):
        rel = os.path.relpath(path, source)
        out += [f"{rel}:{line} defines {word} as a macro, opening what classes keep to themselves: remove it"
                for line, word in access_defines(build.code_of(path))]
    for obj, command in sorted(build.compile_lines().items()):
        for m in ACCESS_FLAG.finditer(command):
            out.append(f"{os.path.relpath(obj, build.directory)} is compiled with {m.group(1)} defined as a macro, "
                       "opening what classes keep to themselves: remove the definition")
    return out


# The one error trap: mdlMsgBox::Trapped (shared/common/messages.h), and for a slot the
# trappedslot::Slot that trappedslot::TrappedSlot makes (shared/widgets/trappedslot.h). Every other
# handler of every error is listed with its reason in this file of the tree.
TRAPS = "cmake/traps.txt"
TRAPPED_SLOT = "trappedslot::Slot<"
CATCH_ALL = re.compile(r"\bcatch\s*\(\s*\.\.\.\s*\)\s*\{")
# A handler that passes the error on, as it is or as another, is no trap of its own.
PASSES_ON = re.compile(r"\bthrow\b|\bcurrent_exception\s*\(")
# A slot Qt calls, as the objects hold it: a functor's type (a lambda names the function it was
# written in), or a member function's (Qt 6.7 names both QCallableObject).
SLOT_OBJECT = re.compile(r"QtPrivate::(?:QFunctorSlotObject<(.*), \d+|QSlotObject<(.*)|QCallableObject<(.*)), "
                         r"QtPrivate::List<.*>::impl\(")
MEMBER_FUNCTION = re.compile(r"\w[^(]* \((\w+(?:::\w+)*)::\*\)\(.*")
# A member of a class of Qt's own as the slot: Qt calls nothing of ours but through a connection
# of its own or an event, each under its trap.
QT_CLASS = re.compile(r"Q[A-Z]\w*")
NOT_FUNCTIONS = re.compile(r"(?:template\s*<.*>\s*)?(?:namespace|class|struct|union|enum|extern)\b", re.S)
FUNCTION_NAME = re.compile(r"(?<![\w:~])(~?[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)\s*\(")
LAMBDA_NAME = re.compile(r"(\w+)\s*=\s*\[")


def functions_of(code):
    """[(start, end, name)] of the outermost function bodies of `code` (code_only's text)."""
    found, stack, delimiter, current = [], [], -1, None
    for i, c in enumerate(code):
        if c == "{":
            header = "\n".join(line for line in code[delimiter + 1:i].splitlines()
                               if not line.lstrip().startswith("#")).strip()
            # A brace inside parentheses (a default argument's {}) starts no block of its own.
            inner = header.count("(") > header.count(")")
            if current is None and not inner and "(" in header and not NOT_FUNCTIONS.match(header):
                name = FUNCTION_NAME.search(header) or LAMBDA_NAME.search(header)
                current = (i, len(stack), name.group(1).replace(" ", "") if name else "?")
            stack.append(inner)
            if not inner:
                delimiter = i
        elif c == "}":
            inner = stack.pop() if stack else False
            if current is not None and len(stack) == current[1]:
                found.append((current[0], i, current[2]))
                current = None
            if not inner:
                delimiter = i
        elif c == ";" and not (stack and stack[-1]):
            delimiter = i
    return found


def matching(code, start, open_char, close_char):
    """The index just past the bracket closing the one at `start`."""
    depth, i = 0, start
    while i < len(code):
        depth += (code[i] == open_char) - (code[i] == close_char)
        i += 1
        if depth == 0:
            break
    return i


def trap_sites(code):
    """[(line, function)] of each catch of every error in `code` that neither passes it on nor is
    the trap."""
    line = lambda pos: code.count("\n", 0, pos) + 1
    functions = functions_of(code)
    catches = []
    for m in CATCH_ALL.finditer(code):
        body = code[m.end() - 1:matching(code, m.end() - 1, "{", "}")]
        if not PASSES_ON.search(body):
            name = next((n for s, e, n in functions if s < m.start() < e), "?")
            catches.append((line(m.start()), name))
    return catches


def read_traps(lines):
    """[(line, kind, file, key, reason)] of the list's entries, and the problems of the list."""
    entries, out = [], []
    for n, text in enumerate(lines, 1):
        fields = text.split(None, 3)
        if not fields or fields[0].startswith("#"):
            continue
        if len(fields) < 4 or fields[0] not in ("catch", "slot") or len(fields[3].split()) < 2:
            out.append(f"{TRAPS}:{n}: an entry is 'catch|slot <file> <key> <reason>', its reason in words")
            continue
        entries.append((n, fields[0], fields[1], fields[2], fields[3].strip()))
    return entries, out


def slot_function(functor):
    """The key of a slot's type in the list: the function a lambda was written in, else the
    functor's type, without arguments, templates' arguments and anonymous namespaces."""
    name = functor.replace("(anonymous namespace)::", "")
    while re.search(r"<[^<>]*>", name):
        name = re.sub(r"<[^<>]*>", "", name)
    return name.split("(")[0].replace(" ", "")


def untrapped_slots(names):
    """[(slot_function, the slot's type)] of the slots among demangled symbol `names` that are
    neither a trappedslot::Slot nor a member of Qt's own, each type once."""
    found = set()
    for name in names:
        m = SLOT_OBJECT.search(name)
        slot = m and next(g for g in m.groups() if g is not None)
        member = slot and MEMBER_FUNCTION.fullmatch(slot)
        if member and not QT_CLASS.fullmatch(member.group(1).split("::")[0]):
            found.add(member.group(1) + "::*")
        elif slot and not member and not slot.startswith(TRAPPED_SLOT):
            found.add(slot)
    return sorted((slot_function(t), t) for t in found)


def unlisted_traps(codes, entries, slots=None):
    """Catches of every error of `codes` ({file: code_only's text}) and slots of `slots` ({folder:
    untrapped_slots}) that the one trap does not serve and no entry gives a reason for, and
    entries that match nothing."""
    out, used, extra = [], set(), {}

    # An entry stands for one catch or one slot: a function's sites and its entries pair in
    # order, so one more than listed fails, however its lines move.
    def pair(kind, rel, name, count):
        listed = [e[0] for e in entries if e[1:4] == (kind, rel, name)]
        used.update(listed[:count])
        extra.update((n, count) for n in listed[count:])
        return listed

    for rel, code in sorted(codes.items()):
        by_function = {}
        for line, name in trap_sites(code):
            by_function.setdefault(name, []).append(line)
        unlisted = []
        for name, lines in by_function.items():
            listed = pair("catch", rel, name, len(lines))
            held = f" ({name} holds {len(lines)}, {len(listed)} listed)" if listed else ""
            unlisted += [(line, name, held) for line in lines[len(listed):]]
        for line, name, held in sorted(unlisted):
            out.append(f"{rel}:{line} catches every error in {name} outside the one trap: use mdlMsgBox::Trapped, "
                       f"pass the error on, or list it in {TRAPS} with its reason, an entry for each catch{held}")
    for folder, found in sorted((slots or {}).items()):
        by_function = {}
        for name, slot in found:
            by_function.setdefault(name, []).append(slot)
        for name, types in sorted(by_function.items()):
            listed = pair("slot", folder, name, len(types))
            out += [f"{folder}: the slot {slot} runs outside the one trap: connect "
                    f"trappedslot::TrappedSlot(procedure, slot), or list it in {TRAPS} with its reason, "
                    f"an entry for each slot of {name}" for slot in types[len(listed):]]
    return out + [f"{TRAPS}:{n}: {kind} {rel} {key} lists one more than it holds ({extra[n]}): remove it"
                  if n in extra else f"{TRAPS}:{n}: {kind} {rel} {key} matches nothing: remove it"
                  for n, kind, rel, key, _ in entries if n not in used]


def production_slots(build, g):
    """{folder: untrapped_slots} of the production objects' own slots, as their symbols hold them."""
    targets = sorted(t for t in g.production() if t in build.objects and t in g.folder_of)
    build.load_symbols(targets)
    mangled = {t: [n for n, (undefined, _) in build.symbols(t).items() if not undefined and "SlotObject" in n]
               for t in targets}
    names = build.demangled({n for found in mangled.values() for n in found})
    slots = {}
    for target, found in mangled.items():
        slots.setdefault(g.folder_of[target], set()).update(untrapped_slots(names[n] for n in found))
    return {folder: sorted(found) for folder, found in slots.items() if found}


def trap_problems(build, g, source):
    """unlisted_traps of the production code and objects, with the list of the tree."""
    paths = build.files_of_all(source, g.production())
    listed = os.path.join(source, TRAPS)
    with open(listed, encoding="utf-8") if os.path.exists(listed) else open(os.devnull) as f:
        entries, out = read_traps(f.read().splitlines())
    return out + unlisted_traps({os.path.relpath(p, source): build.code_of(p) for p in paths}, entries,
                                production_slots(build, g))

def check(g, directory, source):
    """Every violation of the graph and of the build in `directory` of the tree `source`."""
    found = problems(g.links, g.libraries, g.folders)
    tools_path = os.path.join(directory, "depcheck", "tools.txt")
    if not os.path.exists(os.path.join(directory, "build.ninja")) or not os.path.exists(tools_path):
        return found + [f"{directory}: no build of ninja's to read: configure with -G Ninja and build"]
    build = Build(directory, read_tools(tools_path))
    if build.unbuilt:
        return found + [f"{directory}: {len(build.unbuilt)} objects are not built ({build.unbuilt[0]} first): "
                        "build before the check"]
    source = os.path.abspath(source)
    return (found + include_problems(g, build, source) + main_window_problems(build, source)
            + symbol_problems(g, build)
            + discards_without_reason(build, g, source) + test_hook_problems(build, source)
            + access_define_problems(build, source)
            + trap_problems(build, g, source))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--graph", required=True, help="the graph the configuration wrote")
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    g = Graph(args.graph)
    if MAIN_WINDOW not in g.links or "valmora-setup" not in g.links:
        print(f"{args.graph}: the graph lacks {MAIN_WINDOW} or valmora-setup")
        return 1
    found = check(g, os.path.dirname(os.path.dirname(os.path.abspath(args.graph))), args.source)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
