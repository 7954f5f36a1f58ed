#!/usr/bin/env python3
"""Prints which folder of the back end includes which, and checks that they run one way.

Each folder of controllers/ (its sources, and its headers under controllers/include/<folder>/)
is a node; an include of a header that sits in another folder is an edge to that folder. The
folders are listed, lowest first, in ORBELANT_CORE_FOLDERS of controllers/CMakeLists.txt; a
folder may include only folders listed before it.

  tools/folderIncludes.py            the map, and exit status 1 on a loop or an include upwards
  tools/folderIncludes.py --lines    also every include line behind each edge
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def core_folders(controllers):
    with open(os.path.join(controllers, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"set\(ORBELANT_CORE_FOLDERS([^)]*)\)", text)
    if not found:
        sys.exit("controllers/CMakeLists.txt does not set ORBELANT_CORE_FOLDERS")
    return found.group(1).split()


def files_of(controllers, folder):
    for directory in (os.path.join(controllers, folder), os.path.join(controllers, "include", folder)):
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(directory, name)


def build_map(controllers, folders):
    # A header is named by its file name alone (every include folder is on the include path),
    # so a name says its folder; a name held by two folders would make the map ambiguous.
    owner = {}
    clashes = []
    for folder in folders:
        for path in files_of(controllers, folder):
            if path.endswith(".h"):
                name = os.path.basename(path)
                if name in owner and owner[name] != folder:
                    clashes.append((name, owner[name], folder))
                owner[name] = folder
    edges = {folder: {} for folder in folders}
    for folder in folders:
        for path in files_of(controllers, folder):
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = owner.get(os.path.basename(match.group(1)))
                    if target and target != folder:
                        where = "%s:%d %s" % (os.path.relpath(path, controllers), number, match.group(1))
                        edges[folder].setdefault(target, []).append(where)
    return edges, clashes


def loops(folders, edges):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group, key=folders.index))

    for v in folders:
        if v not in index:
            visit(v)
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", action="store_true", help="list the include lines of each edge")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    controllers = os.path.join(args.root, "controllers")
    folders = core_folders(controllers)
    edges, clashes = build_map(controllers, folders)

    failed = False
    print("Folders, lowest first: " + " ".join(folders))
    for folder in folders:
        targets = sorted(edges[folder], key=folders.index)
        print("%-11s -> %s" % (folder, " ".join(targets) if targets else "(none)"))
        for target in targets:
            upwards = folders.index(target) > folders.index(folder)
            if upwards:
                failed = True
            if args.lines or upwards:
                mark = "  UPWARDS" if upwards else ""
                print("    %s -> %s (%d)%s" % (folder, target, len(edges[folder][target]), mark))
                for where in edges[folder][target]:
                    print("        " + where)
    for group in loops(folders, edges):
        failed = True
        print("Loop: " + " <-> ".join(group))
    for name, first, second in clashes:
        failed = True
        print("Header %s sits in both %s and %s" % (name, first, second))
    print("One way: " + ("no" if failed else "yes"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
