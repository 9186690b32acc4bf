#!/usr/bin/env python3
"""The map's check on a small tree of its own: what it refuses and what it lets pass."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapcheck  # noqa: E402

FILES = {
    "platform/jet/jet.h": "namespace jet {\nclass Transaction {\npublic:\n    Outcome commit();\n};\n}\n",
    "platform/jet/jet.cpp": 'void Open() { exec("PRAGMA synchronous = EXTRA"); }\n',
    "platform/jet/jet_test.cpp": "TEST(Commits, NotDurable) {}\n",
    "engines/hq/read.cpp": "int ReadHq();\n",
    "valmora/features/rules/structures.cpp": '{"項目５", "堰幅"}\n',
}
HEAD = "# Map\n\n## Where to find\n\n| question | symbol | file | test |\n| --- | --- | --- | --- |\n"


class WhereToFind(unittest.TestCase):
    def test_rows(self):
        cases = [  # a row, what is refused
            ("| Q? | `jet::Transaction::commit` | `platform/jet/jet.h` | `platform/jet/jet_test.cpp` (`NotDurable`) |", []),
            ("| Q? | `PRAGMA synchronous = EXTRA`, `Transaction(ws, writes)` | `platform/jet/jet.cpp`, `platform/jet/jet.h` | |",
             []),
            ("| Q? | `項目５` | `valmora/features/rules/structures.cpp` | |", []),
            ("| Q? | each engine's readers, `ReadHq` | `engines/<engine>` | |", []),
            ("| Q? | the list | `platform/jet/jet.h`: the caller | `platform/jet/jet_test.cpp` |", []),
            ("| Q? | `jet::Transaction::commit` | `platform/jet/gone.h` | `platform/jet/jet_test.cpp` |",
             ["ARCHITECTURE.md:7: platform/jet/gone.h does not exist",
              "ARCHITECTURE.md:7: `jet::Transaction::commit` is in no file the row names"]),
            # A symbol is found in the file its row names, not in another file of the tree.
            ("| Q? | `jet::Transaction::rollback`, `ReadHq` | `platform/jet/jet.h` | |",
             ["ARCHITECTURE.md:7: `jet::Transaction::rollback` is in no file the row names",
              "ARCHITECTURE.md:7: `ReadHq` is in no file the row names"]),
            ("| Q? | `項目２` | `valmora/features/rules/structures.cpp` | |",
             ["ARCHITECTURE.md:7: `項目２` is in no file the row names"]),
            ("| Q? | `PRAGMA synchronous = OFF` | `platform/jet/jet.cpp` | |",
             ["ARCHITECTURE.md:7: `PRAGMA synchronous = OFF` is in no file the row names"]),
            ("| Q? | `Open` | `platform/jet/jet.cpp` | `platform/jet/jet_test.cpp` (`Durable`), `platform/jet/old_test.cpp` |",
             ["ARCHITECTURE.md:7: platform/jet/old_test.cpp does not exist",
              "ARCHITECTURE.md:7: `Durable` is in no test the row names"]),
            ("| Q? | `Open` (its folder `platform/gone`) | `platform/jet/jet.cpp` | |",
             ["ARCHITECTURE.md:7: platform/gone does not exist"]),
            ("| Q? | `Open` | `platform/jet/jet.cpp` |", ["ARCHITECTURE.md:7: a row is | question | symbol | file | test |"]),
        ]
        for row, refused in cases:
            with self.subTest(row=row), tempfile.TemporaryDirectory() as tmp:
                for name, text in {**FILES, "ARCHITECTURE.md": HEAD + row + "\n\n## Next\n\n| a | b |\n"}.items():
                    os.makedirs(os.path.join(tmp, os.path.dirname(name)), exist_ok=True)
                    with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                        f.write(text)
                self.assertEqual(mapcheck.problems(tmp), refused)


if __name__ == "__main__":
    unittest.main()
