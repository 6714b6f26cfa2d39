#!/usr/bin/env python3
"""Reports circles of includes between the classes of a folder tree (default: app/).

A class is its header with every source that belongs to it: `quarvisdoc.h`,
`quarvisdoc.cpp` and `quarvisdocmarkers.cpp` are one class, because a source whose name
is no header's belongs to the header whose name starts it (the longest such). An include
of a header of the tree is an edge from the including class to the header's class.
Prints every circle (a strongly connected group of more than one class, with the pairs
that include each other) and exits 1 if there is one.

    python3 scripts/includecycles.py [ROOT [FOLDER]]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def classes_of(root, folder):
    files = []
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        for name in names:
            if name.endswith((".h", ".cpp")):
                files.append(os.path.join(dirpath, name))
    headers = {os.path.splitext(os.path.basename(f))[0]
               for f in files if f.endswith(".h")}

    def owner(path):
        stem = os.path.splitext(os.path.basename(path))[0]
        if stem in headers:
            return stem
        prefixes = [h for h in headers if stem.startswith(h)]
        return max(prefixes, key=len) if prefixes else stem

    graph = {}
    for path in files:
        cls = owner(path)
        graph.setdefault(cls, set())
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            stem, ext = os.path.splitext(os.path.basename(name))
            if ext == ".h" and stem in headers and stem != cls:
                # Only headers of the tree: the same base name elsewhere (views/) is not ours.
                beside = os.path.join(os.path.dirname(path), name)
                inTree = os.path.join(root, name)
                if os.path.exists(beside) or (os.path.exists(inTree) and
                        os.path.realpath(inTree).startswith(
                            os.path.realpath(os.path.join(root, folder)) + os.sep)):
                    graph[cls].add(stem)
    return graph


def strongly_connected(graph):
    index, low, onStack, stack, groups = {}, {}, set(), [], []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        onStack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in onStack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                onStack.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return [g for g in groups if len(g) > 1]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    folder = sys.argv[2] if len(sys.argv) > 2 else "app"
    graph = classes_of(root, folder)
    circles = strongly_connected(graph)
    for group in circles:
        members = set(group)
        pairs = sorted({tuple(sorted((a, b))) for a in group for b in graph[a]
                        if b in members and a in graph.get(b, ())})
        print("circle of %d classes: %s" % (len(group), " ".join(group)))
        for a, b in pairs:
            print("  %s <-> %s" % (a, b))
    if circles:
        return 1
    print("no circle of includes between the %d classes of %s/" % (len(graph), folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())
