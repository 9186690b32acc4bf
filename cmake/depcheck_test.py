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
    """A graph file of `targets` (name: (folder, links)), every one a static library."""
    path = os.path.join(tmp, "libraries.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("folders\t" + ";".join(FOLDERS) + "\n")
        for name, (folder, links) in targets.items():
            f.write(f"{name}\tSTATIC_LIBRARY\t{folder}\t{';'.join(links)}\t\n")
    return depcheck.Graph(path)


class WidgetsInRules(unittest.TestCase):
    def test_links(self):
        cases = [  # library, its folder, its links, refused
            ("vreach", "valmora/reach/rules", ["Qt6::Widgets"], True),
            ("vreach", "valmora/reach/rules", ["vwidgets"], True),  # through a library
            ("vcalcflow", "valmora/calc/flow", ["Qt6::Widgets"], True),
            ("vsetup", "setup/dataroot", ["Qt6::Widgets"], True),
            ("pellockcore", "pellock/rules", ["vtext", "Qt6::Core"], False),
            ("vcalcforms", "valmora/calc/forms", ["vwidgets"], False),
            ("vreachforms", "valmora/reach/forms", ["Qt6::Widgets"], False),
        ]
        for lib, folder, links, refused in cases:
            with self.subTest(lib=lib, links=links), tempfile.TemporaryDirectory() as tmp:
                g = graph_of(tmp, {"vtext": ("platform/text", []),
                                   "vwidgets": ("shared/widgets", ["Qt6::Widgets"]),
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
            for name, text in files.items():
                os.makedirs(os.path.join(tmp, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                    f.write(text)
            g = graph_of(tmp, {"vreach": ("valmora/reach/rules", []),
                               "vreachforms": ("valmora/reach/forms", ["vreach"])})
            self.assertEqual(depcheck.widgets_in_rules(g, tmp), [
                "valmora/reach/rules/part/list.h:2 includes Qt Widgets into vreach, a rules library"])


if __name__ == "__main__":
    unittest.main()
