#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md's "Where to find" table names what is there: every path named
(in backticks) in its symbol, file and test columns exists (a part in angle brackets, as
`engines/<engine>`, stands for any name), every backticked symbol of a row is found in a file
that row names, and every backticked name of its test column in a test it names. A qualified
symbol (`jet::Transaction::commit`) is found when each of its names stands as a word in one
file; one written with spaces (`PRAGMA synchronous = EXTRA`) when its text does. Prints every
finding and exits 1 when there is one."""
import argparse
import glob
import os
import re
import sys

MAP = "ARCHITECTURE.md"
TABLE = "## Where to find"
BACKTICKED = re.compile(r"`([^`]+)`")
# A path names a folder or a file: it holds a slash or ends in a suffix.
PATH = re.compile(r"[\w.<>-]*/[\w./<>-]*|[\w-]+\.\w+")


def rows(text):
    """[(line, [cells])] of the table under TABLE, its header and rule left out."""
    found, inside = [], False
    for n, line in enumerate(text.splitlines(), 1):
        if line.startswith("## "):
            inside = line.strip() == TABLE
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


def read(paths):
    texts = []
    for path in paths:
        for file in ([os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs]
                     if os.path.isdir(path) else [path]):
            with open(file, encoding="utf-8", errors="replace") as f:
                texts.append(f.read())
    return texts


def problems(root):
    with open(os.path.join(root, MAP), encoding="utf-8") as f:
        table = rows(f.read())
    if not table:
        return [f"{MAP}: no table under \"{TABLE}\""]
    out = []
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
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    found = problems(parser.parse_args().source)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
