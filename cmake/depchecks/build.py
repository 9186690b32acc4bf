"""What the build produced: each target's objects, the files the compiler read for each
(ninja's depfiles) and the objects' symbols (nm), and the places of the tree the rules name."""
import concurrent.futures
import json
import os
import re
import subprocess


from depchecks.code import code_only
from depchecks.graph import library_name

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
