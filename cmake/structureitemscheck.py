#!/usr/bin/env python3
"""Checks that which item of which structure kind is which quantity is written once, in the table
of shared/common/structureitems.cpp: no other source (tests aside) names a structure item, by its
name or its column ("項目１" .. "項目７"), on a line that names a quantity. Prints every finding
and exits 1 when there is one."""
import argparse
import os
import re
import sys

TABLE = os.path.join("shared", "common", "structureitems.cpp")
ITEM = re.compile(r'\{\d, "([^"]+)", &\w+, \d\}')
QUANTITY = re.compile(r"(?:&|::|\{\s*|,\s*)(Level|Offset|StructureWidth|StructureCoefficient|Count)\b")
SKIPPED = {"build", ".git", "fixtures"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    root = parser.parse_args().source
    with open(os.path.join(root, TABLE), encoding="utf-8") as f:
        names = set(ITEM.findall(f.read()))
    if not names:
        print(f"{TABLE}: no structure items found")
        return 1
    columns = {f'"項目{d}"' for d in "１２３４５６７"}
    # A name of one character ("幅") says too little to tell a structure's item.
    spelt = columns | {f'"{n}"' for n in names if len(n) > 1}
    findings = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED and not d.startswith("build")]
        for name in files:
            if not name.endswith((".cpp", ".h")) or name.endswith("_test.cpp"):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if rel == TABLE or os.sep + "testing" + os.sep in os.sep + rel:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if QUANTITY.search(line) and any(s in line for s in spelt):
                        findings.append(f"{rel}:{number}: a structure item's quantity outside {TABLE}: {line.strip()}")
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
