#!/usr/bin/env python3
"""Checks the libraries' dependencies on what the configuration and the build produced, a
module of depchecks/ for each job:
- graph: the link graph the configuration writes (names, cycles, order, Qt Widgets);
- includes: the compiler's include lists (folders reached, test support, internal headers);
- symbols: the objects' symbols (file changes and writes, programs started, SQLite, syncs,
  the database layer's test hooks, Qt Widgets in rules libraries);
- discards: results dropped without discard(result, reason);
- access: macros that open what a class keeps to itself;
- traps: catches of every error and slots the one trap does not serve (cmake/traps.txt);
- ranges: numbers refused against a range written by hand, not their quantity's (cmake/ranges.txt).
Files are read through code (code_only, bracketed), the build through build (Build).
Prints every violation and exits 1 when there is one."""
import argparse
import os
import sys

from depchecks.access import access_define_problems
from depchecks.build import Build, read_tools
from depchecks.discards import discards_without_reason
from depchecks.graph import MAIN_WINDOW, Graph, problems
from depchecks.includes import include_problems, main_window_problems
from depchecks.ranges import range_problems
from depchecks.symbols import symbol_problems
from depchecks.traps import trap_problems


def check(g, directory, source):
    """Every violation of the graph and of the build in `directory` of the tree `source`."""
    found = problems(g.links, g.libraries, g.folders)
    tools_path = os.path.join(directory, "depcheck", "tools.txt")
    if not os.path.exists(os.path.join(directory, "build.ninja")) or not os.path.exists(tools_path):
        return found + [f"{directory}: no build of ninja's to read: configure with -G Ninja and build"]
    build = Build(directory, read_tools(tools_path))
    if build.unbuilt:
        return found + [f"{directory}: {len(build.unbuilt)} objects are not built ({build.unbuilt[0]} first): "
                        "build before the check"]
    source = os.path.abspath(source)
    return (found + include_problems(g, build, source) + main_window_problems(build, source)
            + symbol_problems(g, build)
            + discards_without_reason(build, g, source)
            + access_define_problems(build, source)
            + trap_problems(build, g, source)
            + range_problems(build, g, source))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--graph", required=True, help="the graph the configuration wrote")
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    g = Graph(args.graph)
    if MAIN_WINDOW not in g.links or "valmora-setup" not in g.links:
        print(f"{args.graph}: the graph lacks {MAIN_WINDOW} or valmora-setup")
        return 1
    found = check(g, os.path.dirname(os.path.dirname(os.path.abspath(args.graph))), args.source)
    for p in found:
        print(p)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
