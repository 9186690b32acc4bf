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
    "engines/hq/read.cpp": "int ReadHq();\n// FitOf answers the curve\n/* AlsoGone */\n",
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
            # A name a comment holds is not in the file.
            ("| Q? | `FitOf`, `AlsoGone` | `engines/hq/read.cpp` | |",
             ["ARCHITECTURE.md:7: `FitOf` is in no file the row names",
              "ARCHITECTURE.md:7: `AlsoGone` is in no file the row names"]),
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


class Screens(unittest.TestCase):
    FORMS = {
        "valmora/calc/forms/condforms.cpp": 'CondDistributionForm::CondDistributionForm()\n{\n    setWindowTitle("条件入力");\n}\n'
                                            '// setWindowTitle("古い画面");\n',
        "pellock/forms/frmRyuryo.cpp": 'frmRyuryo::frmRyuryo()\n{\n    DialogFrame(this, "流量配分修正");\n}\n',
        "valmora/calc/forms/kasyoforms.cpp": "fdlgKasyoBasic::fdlgKasyoBasic(const QString& caption)\n{\n"
                                             "    setWindowTitle(caption);\n}\n",
        "valmora/shell/rules/menus.cpp": '{"mnuCondKasyoBasic", "基本設定"}\n',
        "valmora/app/consolewindow.cpp": 'void Read()\n{\n    setWindowTitle(windowTitle() + " - 終了");\n}\n',
        "valmora/calc/forms/condforms_test.cpp": 'TEST(A, B) { w.setWindowTitle("試験"); }\n',
    }
    WHOLE = ["| `条件入力` | `CondDistributionForm` | `valmora/calc/forms/condforms.cpp` |",
             "| `流量配分修正` | `frmRyuryo` | `pellock/forms/frmRyuryo.cpp` |",
             "| `基本設定` | `fdlgKasyoBasic` | `valmora/calc/forms/kasyoforms.cpp` |"]

    def check(self, index):
        with tempfile.TemporaryDirectory() as tmp:
            table = "\n## Screens\n\n| caption | class | file |\n| --- | --- | --- |\n" + "\n".join(index) + "\n"
            for name, text in {**FILES, **self.FORMS, "ARCHITECTURE.md": HEAD + table}.items():
                os.makedirs(os.path.join(tmp, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                    f.write(text)
            return [p for p in mapcheck.problems(tmp) if "no table under" not in p]

    def test_index(self):
        self.assertEqual(self.check(self.WHOLE), [])
        line = 12  # the first row's line
        cases = [  # the index, what is refused
            (self.WHOLE[1:], ['ARCHITECTURE.md: the screen "条件入力" (valmora/calc/forms/condforms.cpp) has no row '
                              'under "## Screens"']),
            (["| `条件設定` | `CondDistributionForm` | `valmora/calc/forms/condforms.cpp` |"] + self.WHOLE,
             [f'ARCHITECTURE.md:{line}: "条件設定" is no text of valmora/calc/forms/condforms.cpp nor of the code '
              "that hands it"]),
            (["| `条件入力` | `Form29` | `valmora/calc/forms/condforms.cpp` |"] + self.WHOLE,
             [f"ARCHITECTURE.md:{line}: `Form29` is not in valmora/calc/forms/condforms.cpp"]),
            # A caption a comment holds is no caption.
            (["| `古い画面` | `CondDistributionForm` | `valmora/calc/forms/condforms.cpp` |"] + self.WHOLE,
             [f'ARCHITECTURE.md:{line}: "古い画面" is no text of valmora/calc/forms/condforms.cpp nor of the code '
              "that hands it"]),
        ]
        for index, refused in cases:
            with self.subTest(index=index):
                self.assertEqual(self.check(index), refused)


if __name__ == "__main__":
    unittest.main()
