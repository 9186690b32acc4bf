#!/usr/bin/env python3
"""The dependency check on a small tree of its own: what it refuses and what it lets pass."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import depcheck  # noqa: E402

FOLDERS = ["platform/text", "shared/widgets", "valmora/reach/rules", "valmora/calc/flow",
           "valmora/calc/forms", "valmora/reach/forms", "pellock/rules", "setup/dataroot"]


def graph_of(tmp, targets):
    """A graph file of `targets` (name: (folder, links[, sources[, type]])), static libraries
    unless a type is given."""
    path = os.path.join(tmp, "libraries.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("folders\t" + ";".join(FOLDERS) + "\n")
        for name, (folder, links, *rest) in targets.items():
            sources = rest[0] if rest else []
            kind = rest[1] if len(rest) > 1 else "STATIC_LIBRARY"
            f.write(f"{name}\t{kind}\t{folder}\t{';'.join(links)}\t{';'.join(sources)}\n")
    return depcheck.Graph(path)


def write_tree(tmp, files):
    for name, text in files.items():
        os.makedirs(os.path.join(tmp, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
            f.write(text)


class LibraryNames(unittest.TestCase):
    def test_named_after_folder(self):
        cases = [  # target, its folder, its type, refused
            ("valmora_reach_rules", "valmora/reach/rules", "STATIC_LIBRARY", False),
            ("valmora_calc_flow", "valmora/calc/flow", "STATIC_LIBRARY", False),
            ("render", "render", "OBJECT_LIBRARY", False),
            ("render_exports", "render/exports", "SHARED_LIBRARY", False),
            ("pellock", "pellock/forms", "EXECUTABLE", False),  # programs keep their names
            ("test_reach", "valmora/reach/rules", "EXECUTABLE", False),
            ("vreach", "valmora/reach/rules", "STATIC_LIBRARY", True),
            ("pellockcore", "pellock/rules", "STATIC_LIBRARY", True),
            ("quillet32", "render/exports", "SHARED_LIBRARY", True),
            ("valmora_reach", "valmora/reach/rules", "INTERFACE_LIBRARY", True),
            ("valmora-reach-rules", "valmora/reach/rules", "OBJECT_LIBRARY", True),
            ("testenv", "", "OBJECT_LIBRARY", True),  # the root holds no library
        ]
        for name, folder, kind, refused in cases:
            with self.subTest(name=name, kind=kind), tempfile.TemporaryDirectory() as tmp:
                g = graph_of(tmp, {name: (folder, [], [], kind)})
                found = [p for p in depcheck.problems(g.links, g.libraries, g.folders)
                         if p.startswith(name + " ")]
                self.assertEqual(len(found), 1 if refused else 0, found)
        with tempfile.TemporaryDirectory() as tmp:
            g = graph_of(tmp, {"vreach": ("valmora/reach/rules", [])})
            self.assertEqual(depcheck.problems(g.links, g.libraries, g.folders), [
                "vreach (valmora/reach/rules) is not named after its folder: valmora_reach_rules"])


class WidgetsInRules(unittest.TestCase):
    def test_links(self):
        cases = [  # library, its folder, its links, refused
            ("valmora_reach_rules", "valmora/reach/rules", ["Qt6::Widgets"], True),
            ("valmora_reach_rules", "valmora/reach/rules", ["shared_widgets"], True),  # through a library
            ("valmora_calc_flow", "valmora/calc/flow", ["Qt6::Widgets"], True),
            ("setup_dataroot", "setup/dataroot", ["Qt6::Widgets"], True),
            ("pellock_rules", "pellock/rules", ["platform_text", "Qt6::Core"], False),
            ("valmora_calc_forms", "valmora/calc/forms", ["shared_widgets"], False),
            ("valmora_reach_forms", "valmora/reach/forms", ["Qt6::Widgets"], False),
        ]
        for lib, folder, links, refused in cases:
            with self.subTest(lib=lib, links=links), tempfile.TemporaryDirectory() as tmp:
                g = graph_of(tmp, {"platform_text": ("platform/text", []),
                                   "shared_widgets": ("shared/widgets", ["Qt6::Widgets"]),
                                   lib: (folder, links)})
                found = [p for p in depcheck.problems(g.links, g.libraries, g.folders)
                         if "Qt6::Widgets" in p]
                self.assertEqual(found, [f"{lib}, a rules library ({folder}), links Qt6::Widgets"]
                                 if refused else [])

    def test_includes(self):
        with tempfile.TemporaryDirectory() as tmp:
            files = {
                "valmora/reach/rules/reach.cpp": '#include "valmora/reach/rules/reach.h"\n',
                "valmora/reach/rules/part/list.h": "#pragma once\n  #  include <QtWidgets/QListWidget>\n",
                "valmora/reach/rules/reach.h": "#include <QtCore/QString>\n",
                "valmora/reach/forms/form.cpp": "#include <QtWidgets/QDialog>\n",
            }
            write_tree(tmp, files)
            g = graph_of(tmp, {"valmora_reach_rules": ("valmora/reach/rules", []),
                               "valmora_reach_forms": ("valmora/reach/forms", ["valmora_reach_rules"])})
            self.assertEqual(depcheck.widgets_in_rules(g, tmp), [
                "valmora/reach/rules/part/list.h:2 includes Qt Widgets into valmora_reach_rules, "
                "a rules library"])


class TestSupportOutsideTesting(unittest.TestCase):
    def test_headers_only_tests_include(self):
        def include(*headers):
            return "".join(f'#include "{h}"\n' for h in headers)

        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, {
                "shared/store/schema.h": "#pragma once\n",
                "shared/store/copy.h": "#pragma once\n",
                "shared/store/schema.cpp": include("shared/store/schema.h", "shared/store/copy.h"),
                # Only tests include it; and it alone includes the next.
                "shared/store/testdb.h": include("shared/store/schema.h", "shared/store/rangetest.h"),
                "shared/store/rangetest.h": "#pragma once\n",
                # Only a benchmark includes it.
                "shared/store/timing.h": "#pragma once\n",
                # Only a test-support library's source includes it.
                "shared/store/sample.h": "#pragma once\n",
                # Where test support belongs.
                "shared/store/testing/db.h": include("shared/store/sample.h"),
                "shared/store/testing/db.cpp": include("shared/store/testing/db.h"),
                "fixtures/river/river.h": "#pragma once\n",
                "shared/store/schema_test.cpp": include("shared/store/testdb.h", "shared/store/copy.h",
                                                        "shared/store/testing/db.h", "fixtures/river/river.h"),
                "shared/store/copy_benchmark.cpp": include("shared/store/timing.h"),
            })
            g = graph_of(tmp, {
                "shared_store": ("shared/store", [], ["schema.cpp"]),
                "shared_store_testing": ("shared/store/testing", ["shared_store"], ["db.cpp"]),
                "test_store": ("shared/store", ["shared_store", "shared_store_testing"],
                               ["schema_test.cpp"], "EXECUTABLE"),
                "store-copy-benchmark": ("shared/store", ["shared_store"], ["copy_benchmark.cpp"],
                                         "EXECUTABLE"),
            })
            self.assertEqual(depcheck.test_support_outside_testing(g, tmp), [
                f"shared/store/{name} is test support (only tests include it) outside a testing/ folder"
                for name in ("rangetest.h", "sample.h", "testdb.h", "timing.h")])


class RawRemovals(unittest.TestCase):
    def test_calls(self):
        refused = [  # a line of a source outside platform/files, and the call refused on it
            ("fs::remove(path, ec);", "fs::remove"),
            ("std::filesystem::remove_all(folder);", "std::filesystem::remove_all"),
            ("disk::rename(from, to);", "disk::rename"),  # through an alias of its own
            ("::unlink(temp.c_str());", "::unlink"),
            ("if (rmdir(path) != 0)", "rmdir"),
            ("std::rename(from.c_str(), to.c_str());", "std::rename"),
            ("std::remove(path.c_str());", "std::remove"),
            ("QFile::remove(name);", "QFile::remove"),
            ("QDir(name).removeRecursively();", ".removeRecursively"),
        ]
        passed = [
            "files::remove(path);",
            "static_cast<void>(files::removeAll(folder));",
            "s.erase(std::remove(s.begin(), s.end(), ','), s.end());",
            "kind_.remove(db, id); rows->rename(1, title);",
            "// fs::remove(path) was here",
            'text += "if exist x rmdir /s y\\"\\r\\n";',
            'const char* raw = R"(fs::remove(p))";',
        ]
        lines = ["namespace disk = std::filesystem;"] + [line for line, _ in refused] + passed
        with tempfile.TemporaryDirectory() as tmp:
            sources = {"shared/store/store.cpp": "\n".join(lines) + "\n"}
            # The layer itself, tests, benchmarks and test support may.
            for name in ("platform/files/files.cpp", "shared/store/store_test.cpp",
                         "shared/store/copy_benchmark.cpp", "shared/testing/root.h"):
                sources[name] = "fs::remove_all(path);\n"
            write_tree(tmp, sources)
            self.assertEqual(depcheck.raw_removals(tmp), [
                f"shared/store/store.cpp:{line} calls {call}: use "
                + ("files::rename" if "rename" in call else "files::remove or files::removeAll")
                for line, call in ((i + 2, call) for i, (_, call) in enumerate(refused))])


if __name__ == "__main__":
    unittest.main()
