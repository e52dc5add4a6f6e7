#!/usr/bin/env python3
"""Checks that the source files of a folder do not include each other in a cycle.

A header and the source file of the same name (Column.h and Column.cpp) are one unit: the
unit includes what either file includes. Only `#include "..."` lines between files of the
folder count (its subfolders too with --recursive); system headers and files elsewhere are
left out. An include is looked up beside the including file, then below each root (by
default every folder above the checked one, nearest first, so that "database/Column.h" is
found from src/database and "natives/database/NativeTables.h" from src/natives/database).

Exit status: 0 without cycle, 1 when units include each other in a cycle (each cycle is
printed with the include lines that close it), 2 for a bad command line.

    python3 tools/check-include-cycles.py src/database

With --libraries, every library folder of the table of ARCHITECTURE.md is checked recursively
(the folder is then the source tree the table's folders are relative to). --allow names a
file of the cycles allowed to stand, one a line, as "<library folder>: <unit>, <unit>, ..." (the
units that reach each other, sorted; "#" starts a comment). The list may only shrink: a cycle
it does not hold fails the check, and so does an entry whose cycle is gone, which must then
be taken out.

    python3 tools/check-include-cycles.py --libraries ARCHITECTURE.md --allow tools/include-cycles.allow .
"""

import argparse
import os
import re
import sys

SOURCE_EXTENSIONS = (".h", ".hh", ".hpp", ".inl", ".c", ".cc", ".cpp", ".cxx")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def list_sources(folder, recursive):
    """The source files of the folder (and of its subfolders), as normalised absolute paths."""
    sources = []
    for directory, subdirectories, files in os.walk(folder):
        if not recursive:
            subdirectories.clear()
        subdirectories.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                sources.append(os.path.normpath(os.path.join(directory, name)))
    return sources


def unit_of(path, folder):
    """The unit a file belongs to: its path below the folder without extension."""
    return os.path.splitext(os.path.relpath(path, folder))[0].replace(os.sep, "/")


def read_includes(path):
    """The quoted includes of a file with their line numbers."""
    includes = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, start=1):
            match = INCLUDE_LINE.match(line)
            if match:
                includes.append((number, match.group(1)))
    return includes


def resolve(include, including_file, roots, known):
    """The file of the folder an include names, or None when it names none of them."""
    for base in [os.path.dirname(including_file)] + roots:
        candidate = os.path.normpath(os.path.join(base, include))
        if candidate in known:
            return candidate
    return None


def build_graph(folder, roots, recursive):
    """Units, and for each unit the units it includes with the include line that says so."""
    sources = list_sources(folder, recursive)
    known = set(sources)
    graph = {unit_of(path, folder): {} for path in sources}
    for path in sources:
        unit = unit_of(path, folder)
        for number, include in read_includes(path):
            target = resolve(include, path, roots, known)
            if target is None:
                continue
            target_unit = unit_of(target, folder)
            # A unit including itself (Column.cpp including Column.h) is no cycle.
            if target_unit != unit and target_unit not in graph[unit]:
                where = "%s:%d" % (os.path.relpath(path, folder).replace(os.sep, "/"), number)
                graph[unit][target_unit] = '%s includes "%s"' % (where, include)
    return graph


def strongly_connected(graph):
    """The groups of units that reach each other (Tarjan), iteratively for deep graphs."""
    index = {}
    lowlink = {}
    on_stack = set()
    stack = []
    groups = []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = lowlink[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            unit, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = lowlink[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    lowlink[unit] = min(lowlink[unit], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                lowlink[parent] = min(lowlink[parent], lowlink[unit])
            if lowlink[unit] == index[unit]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == unit:
                        break
                groups.append(sorted(group))
    return groups


def shortest_cycle(graph, group):
    """A shortest cycle through the group's first unit, staying inside the group."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for unit in frontier:
            for successor in sorted(graph[unit]):
                if successor not in members:
                    continue
                if successor == start:
                    path = [unit]
                    while previous[path[-1]] is not None:
                        path.append(previous[path[-1]])
                    path.reverse()
                    return path + [start]
                if successor not in previous:
                    previous[successor] = unit
                    following.append(successor)
        frontier = following
    return [start]


def default_roots(folder):
    """Every folder above the checked one, nearest first."""
    roots = []
    parent = os.path.dirname(folder)
    while parent not in roots:
        roots.append(parent)
        parent = os.path.dirname(parent)
    return roots


def print_cycle(name, graph, group):
    cycle = shortest_cycle(graph, group)
    print("%s: include cycle %s" % (name, " -> ".join(cycle)))
    for unit, successor in zip(cycle, cycle[1:]):
        print("    %s" % graph[unit][successor])
    if len(group) > len(cycle) - 1:
        print("    (units that reach each other: %s)" % ", ".join(group))


def library_folders(architecture_file):
    """The folders of the table of libraries (between the layer markers), in table order."""
    text = open(architecture_file, encoding="utf-8").read()
    match = re.search(r"<!-- layers -->(.*?)<!-- /layers -->", text, re.S)
    if not match:
        sys.exit("%s: no layer table between <!-- layers --> markers" % architecture_file)
    folders = []
    for line in match.group(1).splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0].isdigit() and cells[2] not in folders:
            folders.append(cells[2])
    return folders


def read_allowed(allow_file):
    """The allowed cycles: {(library folder, tuple of sorted units): line number}."""
    allowed = {}
    if allow_file is None:
        return allowed
    for number, line in enumerate(open(allow_file, encoding="utf-8"), start=1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, _, units = line.partition(":")
        key = (folder.strip(), tuple(sorted(unit.strip() for unit in units.split(",") if unit.strip())))
        allowed[key] = number
    return allowed


def check_libraries(source_dir, architecture_file, allow_file):
    """Every library folder, recursively, against the allowed cycles; 0 when they match."""
    allowed = read_allowed(allow_file)
    found = set()
    failed = False
    for relative in library_folders(architecture_file):
        folder = os.path.normpath(os.path.abspath(os.path.join(source_dir, relative)))
        if not os.path.isdir(folder):
            continue
        graph = build_graph(folder, default_roots(folder), True)
        for group in strongly_connected(graph):
            if len(group) < 2:
                continue
            key = (relative, tuple(group))
            found.add(key)
            if key in allowed:
                continue
            failed = True
            print_cycle(relative, graph, group)
            print("    (not in the allowed cycles: break it rather than allow it)")
    for (relative, units), number in sorted(allowed.items(), key=lambda item: item[1]):
        if (relative, units) not in found:
            failed = True
            print("%s:%d: the cycle %s: %s is gone: take it out of the list" %
                  (allow_file, number, relative, ", ".join(units)))
    if not failed:
        print("no include cycle in any library folder beyond the %d allowed" % len(allowed))
    return 1 if failed else 0


def main(arguments):
    parser = argparse.ArgumentParser(description="Fails when the files of a folder include each other in a cycle.")
    parser.add_argument("folder", help="the folder whose include graph is checked (with --libraries: the source tree)")
    parser.add_argument("--libraries", metavar="ARCHITECTURE.md",
                        help="check every library folder of the table recursively")
    parser.add_argument("--allow", metavar="FILE", help="with --libraries: the cycles allowed to stand")
    parser.add_argument("--root", action="append", default=None,
                        help="a folder includes are written relative to (default: every folder above the checked one); repeatable")
    parser.add_argument("--recursive", action="store_true", help="the files of the subfolders are units too")
    options = parser.parse_args(arguments)

    folder = os.path.normpath(os.path.abspath(options.folder))
    if not os.path.isdir(folder):
        parser.error("no folder %s" % options.folder)
    if options.libraries:
        return check_libraries(folder, options.libraries, options.allow)
    if options.allow:
        parser.error("--allow goes with --libraries")
    if options.root:
        roots = [os.path.normpath(os.path.abspath(root)) for root in options.root]
    else:
        roots = default_roots(folder)

    graph = build_graph(folder, roots, options.recursive)
    cycles = [group for group in strongly_connected(graph) if len(group) > 1]
    if not cycles:
        print("%s: no include cycle among %d units" % (options.folder, len(graph)))
        return 0
    for group in cycles:
        print_cycle(options.folder, graph, group)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
