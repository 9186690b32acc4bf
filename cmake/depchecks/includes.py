"""On the compiler's own include lists (the depfiles ninja keeps) of every object the build
compiled; production is the programs and what they link, every other target is a test, a
benchmark or test support, whatever its files are called:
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
  library owns escapes the rules above."""
import os


from depchecks.build import folder_index, in_main_program, in_test_support_place, internal_to, is_header
from depchecks.graph import MAIN_WINDOW, is_rules, listed_folder, reachable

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
