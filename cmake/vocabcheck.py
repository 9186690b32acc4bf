#!/usr/bin/env python3
"""Checks that the project's own names spell each word one way: the table "One spelling" of
GLOSSARY.md gives each word's spelling, the spelling it must not take, and the established
names that keep the other spelling. Every file and folder name and every identifier of the
sources (comments and string literals aside) is split into its words (at capitals, digits and
underscores); a word that begins with a refused spelling (and not with the word's spelling that
the refused one begins) is reported, unless it lies inside one of the kept names. Prints every finding and exits 1 when there is one."""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".cpp", ".py", ".cmake", ".sh")
SOURCE_NAMES = ("CMakeLists.txt",)
# Comments and literals of C++ and of the scripts; what is left holds the names.
CPP_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"\((?:.|\n)*?\)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
SCRIPT_NOISE = re.compile(r'#[^\n]*|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
WORD = re.compile(r"[A-Z]+(?![a-z])|[A-Z][a-z]*|[a-z]+")
GLOBAL_NAME = re.compile(r"g(?:int|lng|sng|dbl|str|bln|cls|col|db|obj|var)?[A-Z]\w*")
# A control's word and its number: at the start of a name or after an underscore in either case,
# capitalised after a lower-case letter or a digit (Text1Changed, mText1, text1, Command3_Click).
CONTROLS = ("Text|Label|Combo|Command|Check|Option|Frame|Picture|Image|Shape|List|Grid|FlexGrid|SpinButton|"
            "Spin|UpDown|Slider|HScroll|VScroll|Timer|Tab|SSTab|DBList|DBCombo|DBGrid|ListView|TreeView")
NUMBERED_CONTROL = re.compile(
    r"(?:(?:^|(?<=_))(?i:" + CONTROLS + r")|(?<=[a-z0-9])(?:" + CONTROLS + r"))\d+"
)


def read_spellings(glossary):
    """[(spelling, refused, kept names)] from the glossary's table under "## One spelling"."""
    rows, inside = [], False
    with open(glossary, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                inside = line.strip() == "## One spelling"
                continue
            if not inside or not line.startswith("|"):
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 3 or not cells[0].startswith("`"):
                continue
            spelling = cells[0].strip("`").lower()
            refused = [r.strip("` ").lower() for r in cells[1].split(",") if r.strip()]
            kept = re.findall(r"`([^`]+)`", cells[2])
            rows.append((spelling, refused, kept))
    return rows


def read_global_names(glossary):
    """The names the glossary keeps the `g` prefix on."""
    with open(glossary, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Names with the `g` prefix\n(.*?)(?=^## )", text, re.S | re.M)
    return set(re.findall(r"`(g\w+)`", section.group(1))) if section else set()


def read_control_routines(glossary):
    """The routines of a library without widgets that keep a numbered control's name."""
    with open(glossary, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Routines named after a numbered control\n(.*?)(?=^## )", text, re.S | re.M)
    return set(re.findall(r"`(\w+)`", section.group(1))) if section else set()


def widget_free(path):
    """Whether a file belongs to a library without widgets: a rules folder, the calculation
    libraries but their forms, the data root's layout, and the shared libraries but the widgets
    and the desktop programs' test support."""
    parts = path.split(os.sep)
    if "forms" in parts:
        return False
    return (
        "rules" in parts[:-1]
        or (parts[:2] == ["valmora", "calc"] and len(parts) > 3)
        or parts[:2] == ["setup", "dataroot"]
        or (parts[0] == "shared" and len(parts) > 2 and parts[1] not in ("widgets", "testing"))
    )


def source_files(root):
    """Relative paths of the project's files, without builds, hidden folders and fixtures."""
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(
            d for d in dirs
            if not d.startswith(".") and d != "fixtures" and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))
        )
        for name in sorted(files):
            yield os.path.relpath(os.path.join(folder, name), root)


def names_in(root, path):
    """The identifiers of a source file; none for other files."""
    base = os.path.basename(path)
    if not (base.endswith(SOURCE_SUFFIXES) or base in SOURCE_NAMES):
        return []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        text = f.read()
    noise = CPP_NOISE if base.endswith((".h", ".cpp")) else SCRIPT_NOISE
    return IDENTIFIER.findall(noise.sub(" ", text))


def refused_in(name, spellings):
    """The (refused, spelling) pairs of a name, kept names cut out first."""
    found = []
    for spelling, refused, kept in spellings:
        rest = name
        for k in kept:
            rest = rest.replace(k, " ")
        for word in WORD.findall(rest):
            w = word.lower()
            for r in refused:
                # futou is not futo: a refused spelling that begins the word's own spelling
                if w.startswith(r) and not (len(spelling) > len(r) and w.startswith(spelling)):
                    found.append((r, spelling))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    spellings = read_spellings(os.path.join(args.source, "GLOSSARY.md"))
    if not spellings:
        print("GLOSSARY.md: no table under \"## One spelling\"")
        return 1
    global_names = read_global_names(os.path.join(args.source, "GLOSSARY.md"))
    control_routines = read_control_routines(os.path.join(args.source, "GLOSSARY.md"))
    findings = set()
    for path in source_files(args.source):
        for part in re.split(r"[/.\-]", path):
            for r, s in refused_in(part, spellings):
                findings.add(f"{path}: the name {part} spells {s} as {r}")
        for name in set(names_in(args.source, path)):
            for r, s in refused_in(name, spellings):
                findings.add(f"{path}: {name} spells {s} as {r}")
            if GLOBAL_NAME.fullmatch(name) and name not in global_names:
                findings.add(f"{path}: {name} takes the g prefix of a program-wide value")
            if name not in control_routines and NUMBERED_CONTROL.search(name) and widget_free(path):
                findings.add(f"{path}: {name} is named after a numbered control; the rules name what it holds")
    for f in sorted(findings):
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
