#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md's "Where to find" table names what is there: every path named
(in backticks) in its symbol, file and test columns exists (a part in angle brackets, as
`engines/<engine>`, stands for any name), every backticked symbol of a row is found in a file
that row names, and every backticked name of its test column in a test it names. A qualified
symbol (`jet::Transaction::commit`) is found when each of its names stands as a word in one
file; one written with spaces (`PRAGMA synchronous = EXTRA`) when its text does; a source's
comments count for nothing. The index of the screens under "## Screens" names for each caption
a form is given its class and file: each is there, and every literal caption of the production
code has its row. Prints every
finding and exits 1 when there is one."""
import argparse
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from depchecks.code import TOKENS, spliced  # noqa: E402

MAP = "ARCHITECTURE.md"
TABLE = "## Where to find"
# The index of the screens: | caption | class | file |, a row for each caption a form is given.
SCREENS = "## Screens"
# What gives a form its caption, and its literal's text.
CAPTION_CALL = re.compile(r"\b(?:setWindowTitle|DialogFrame)\s*\(")
LITERAL = re.compile(r'"((?:\\.|[^"\\\n])*)"')
BACKTICKED = re.compile(r"`([^`]+)`")
# A path names a folder or a file: it holds a slash or ends in a suffix.
PATH = re.compile(r"[\w.<>-]*/[\w./<>-]*|[\w-]+\.\w+")


def rows(text, table=TABLE):
    """[(line, [cells])] of the table under `table`, its header and rule left out."""
    found, inside = [], False
    for n, line in enumerate(text.splitlines(), 1):
        if line.startswith("## "):
            inside = line.strip() == table
        elif inside and line.startswith("|"):
            found.append((n, [c.strip() for c in line.strip().strip("|").split("|")]))
    return found[2:]


def paths_in(root, cell):
    """{path named: the files it stands for} of the backticked paths of `cell`."""
    named = {}
    for item in BACKTICKED.findall(cell):
        if PATH.fullmatch(item):
            pattern = re.sub(r"<[^>]*>", "*", item)
            named[item] = sorted(glob.glob(os.path.join(root, pattern)))
    return named


def found_in(symbol, texts):
    """Whether `symbol` stands in one of `texts`."""
    name = symbol.split("(")[0].strip()
    if " " in name:
        return any(name in text for text in texts)
    words = [re.compile(r"(?<!\w)" + re.escape(w) + r"(?!\w)") for w in name.split("::") if w]
    return any(all(w.search(text) for w in words) for text in texts)


SOURCE = (".h", ".cpp", ".hpp", ".c")


def without_comments(text):
    """A source's text with its comments blanked and its literals kept: a symbol a comment names
    is not there, a text the program shows is."""
    return TOKENS.sub(lambda m: "\n" * m.group().count("\n") if m.group().startswith("/") else m.group(),
                      spliced(text))


def read(paths):
    texts = []
    for path in paths:
        for file in ([os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs]
                     if os.path.isdir(path) else [path]):
            with open(file, encoding="utf-8", errors="replace") as f:
                texts.append(without_comments(f.read()) if file.endswith(SOURCE) else f.read())
    return texts


def production_sources(root):
    """The production sources of the tree: no build, test, test support, benchmark or fixture."""
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if not (rel == "." and (d.startswith("build") or d.startswith(".")))
                   and d not in ("testing", "fixtures", "bench")]
        for name in names:
            if name.endswith(".cpp") and not name.endswith("_test.cpp") and "bench" not in name:
                yield os.path.join(folder, name)


def captions_given(root):
    """{caption: [file]} of every literal caption a production form is given (a text that only
    ends a caption, as " - 終了", aside)."""
    found = {}
    for path in production_sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = without_comments(f.read())
        for call in CAPTION_CALL.finditer(text):
            depth, end = 0, call.end() - 1
            for end in range(call.end() - 1, len(text)):
                depth += {"(": 1, ")": -1}.get(text[end], 0)
                if depth == 0:
                    break
            for caption in LITERAL.findall(text[call.end():end]):
                if caption and not caption.startswith(" "):
                    found.setdefault(caption, []).append(os.path.relpath(path, root))
    return found


def screen_problems(root, text):
    """The index of the screens: each row's captions are texts of its file and its class is
    there; every caption a form is given has its row."""
    out, indexed, handed = [], set(), None
    for line, cells in rows(text, SCREENS):
        if len(cells) != 3:
            out.append(f"{MAP}:{line}: a row of the screens is | caption | class | file |")
            continue
        captions, cls, file = (BACKTICKED.findall(c) for c in cells)
        path = os.path.join(root, file[0]) if len(file) == 1 else ""
        if not os.path.isfile(path):
            out.append(f"{MAP}:{line}: {file[0] if file else cells[2]} does not exist")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            source = without_comments(f.read())
        literals = LITERAL.findall(source)
        for c in captions:  # a caption handed to its form is a text of the code that hands it
            if any(c in literal for literal in literals):
                continue
            if handed is None:
                handed = [l for p in production_sources(root)
                          for l in LITERAL.findall(without_comments(open(p, encoding="utf-8", errors="replace").read()))]
            if not any(c in literal for literal in handed):
                out.append(f"{MAP}:{line}: \"{c}\" is no text of {file[0]} nor of the code that hands it")
        out += [f"{MAP}:{line}: `{c}` is not in {file[0]}" for c in cls if not found_in(c, [source])]
        indexed.update(captions)
    out += [f"{MAP}: the screen \"{c}\" ({', '.join(files)}) has no row under \"{SCREENS}\""
            for c, files in sorted(captions_given(root).items()) if c not in indexed]
    return out


def problems(root):
    with open(os.path.join(root, MAP), encoding="utf-8") as f:
        text = f.read()
    table = rows(text)
    out = [] if table else [f"{MAP}: no table under \"{TABLE}\""]
    for line, cells in table:
        if len(cells) != 4:
            out.append(f"{MAP}:{line}: a row is | question | symbol | file | test |")
            continue
        _, symbols, files, tests = cells
        where, checked_by = paths_in(root, files), paths_in(root, tests)
        out += [f"{MAP}:{line}: {path} does not exist"
                for path, found in {**paths_in(root, symbols), **where, **checked_by}.items() if not found]
        for cell, named, what in ((symbols, where, "file"), (tests, checked_by, "test")):
            texts = read(p for found in named.values() for p in found)
            for item in BACKTICKED.findall(cell):
                if not PATH.fullmatch(item) and not found_in(item, texts):
                    out.append(f"{MAP}:{line}: `{item}` is in no {what} the row names")
    return out + screen_problems(root, text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    found = problems(parser.parse_args().source)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
