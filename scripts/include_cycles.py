#!/usr/bin/env python3
"""Finds include cycles among the files below src/.

A header and the source of the same name count as one unit (engine/thread_browse.h and
engine/thread_browse.cpp are "engine/thread_browse"): when a.cpp includes b.h and b.cpp
includes a.h, neither can be read, tested or replaced without the other, even though no
header includes itself. Every group of units that reach each other through includes is
printed with the includes that close it, one group a paragraph.

    scripts/include_cycles.py [SRC]     (default: src/ beside this script)

Exit status 0 when there is no cycle, 1 when there is one, 2 on bad usage.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")


def unit_of(path):
    return os.path.splitext(path)[0]


def read_graph(src):
    """Units and, for each, the units it includes with the file that does it."""
    files = []
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith(EXTENSIONS):
                files.append(os.path.relpath(os.path.join(folder, name), src))
    present = set(files)
    edges = {}
    for rel in sorted(files):
        unit = unit_of(rel)
        edges.setdefault(unit, {})
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for target in INCLUDE.findall(text):
            # Written from src/, or the name of a file in the same folder.
            candidates = [target, os.path.normpath(os.path.join(os.path.dirname(rel), target))]
            found = next((c for c in candidates if c in present), None)
            if found is None:
                continue
            other = unit_of(found)
            if other != unit:
                edges[unit].setdefault(other, f"{rel} -> {found}")
    return edges


def strongly_connected(edges):
    """Tarjan's algorithm without recursion (include chains can be deep)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, {})))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def main(argv):
    if len(argv) > 2:
        print(__doc__, file=sys.stderr)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    src = argv[1] if len(argv) == 2 else os.path.join(here, "..", "src")
    if not os.path.isdir(src):
        print(f"include_cycles: {src} is not a folder", file=sys.stderr)
        return 2
    edges = read_graph(src)
    groups = strongly_connected(edges)
    for group in groups:
        members = set(group)
        print("cycle: " + ", ".join(group))
        for unit in group:
            for other, how in sorted(edges[unit].items()):
                if other in members:
                    print("  " + how)
        print()
    if not groups:
        print("no include cycles")
    return 1 if groups else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
