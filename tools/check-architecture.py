#!/usr/bin/env python3
"""Checks that the build keeps the architecture ARCHITECTURE.md describes.

  check-architecture.py layers <ARCHITECTURE.md> <dot file> [--plant FROM:TO]
      The library graph CMake writes with --graphviz against the table of libraries:
      every library is in the table, links only lower ranks, links exactly what the table
      says, and only the libraries allowed to link the script machine, natives or a test kit
      do (test kits are linked by tests, tools and other test kits only). Against
      the table of towers: only executables link a device implementation, and no library of
      the rules links a library of the view or a device. Against the folders: every folder of
      the table of towers is a top folder of src/ (or tools), held by one tower, and every
      library lies in a folder of the tower whose part of the table of libraries lists it.
      --plant adds a link to the graph first (to prove that the check catches it); the
      planted link is also written into the table, so that only the rules it breaks answer.
  check-architecture.py configure <cmake> <source dir> <work dir> <ARCHITECTURE.md>
      Configures the project afresh in <work dir> with --graphviz, then runs `layers`.
  check-architecture.py script-headers <source dir>
      No file under src/ includes a header of src/script unless it may.
  check-architecture.py classes <source dir> <ARCHITECTURE.md>
      A class's member functions are defined in one library: no source file of one library
      folder of the table defines a member of a class whose other members another library
      defines (the other side takes the object through free functions of its own).
  check-architecture.py class-files <source dir> <ARCHITECTURE.md>
      A class's members live in its own files. A file is named after a class when the class's
      name without its type letter, with or without its prefix, begins the file's (underscores
      aside: DBS_CCondition, Condition*.cpp or DBSCondition*.cpp). No source file named after
      one class defines a member of another class that has files of its own, and every file of
      a class whose members are spread over several source files is named after it, unless
      the table of class files lists the pair.
  check-architecture.py prefixes <source dir> <ARCHITECTURE.md>
      A prefix names one library: the types, namespaces and functions a library folder of the
      table declares carry a prefix (the word before the first underscore, or GF) that no other
      library declares names with, unless the table of prefixes lists the module that holds
      both libraries; every row of that table is a prefix still used so.

  check-architecture.py folders <source dir>
      The top folders of src/ include each other one way: drawn by top folder, the include
      graph has no cycle (an arrow back up between two folders).

Prints what is wrong, one line each, and exits 1 when anything is.
"""
import os
import re
import subprocess
import sys

SCRIPT_LIBRARY = "script"


def read_layer_table(architecture_file):
    """The table between the layer markers: {library: (rank, folder, set of links)}."""
    text = open(architecture_file, encoding="utf-8").read()
    match = re.search(r"<!-- layers -->(.*?)<!-- /layers -->", text, re.S)
    if not match:
        sys.exit(f"{architecture_file}: no layer table between <!-- layers --> markers")
    table = {}
    for line in match.group(1).splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 4 or not cells[0].isdigit():
            continue
        rank, library, folder, links = cells
        table[library] = (int(rank), folder, {link.strip() for link in links.split(",") if link.strip()})
    return table


def read_towers(architecture_file):
    """The table between the tower markers: [(tower, folder)], the folders as written.

    A library belongs to the tower of the longest folder that holds its own folder."""
    text = open(architecture_file, encoding="utf-8").read()
    match = re.search(r"<!-- towers -->(.*?)<!-- /towers -->", text, re.S)
    if not match:
        sys.exit(f"{architecture_file}: no table of towers between <!-- towers --> markers")
    towers = []
    for line in match.group(1).splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != 2 or cells[0] in ("Tower", "---") or not cells[0]:
            continue
        for folder in cells[1].split(","):
            folder = folder.strip().strip("`")
            if folder:
                towers.append((cells[0], folder))
    return towers


def holds(folder, inner):
    return inner == folder or inner.startswith(folder + "/")


def tower_of(folder, towers):
    """The tower of a library's folder (None outside every tower)."""
    best = None
    for tower, root in towers:
        if holds(root, folder) and (best is None or len(root) > len(best[1])):
            best = (tower, root)
    return best[0] if best else None


def is_device_implementation(library, folder, towers):
    """A library of the devices' folder that is not a device's interface: the interface is a
    folder of its own right below the devices' folder (src/devices/video); an implementation
    lies below it or is named as one of its twins (<interface>_real, <interface>_null)."""
    for tower, root in towers:
        if tower == "devices" and holds(root, folder):
            return "/" in folder[len(root) + 1:] or library.endswith(("_real", "_null"))
    return False


# The parts of the table of libraries, by the sentence that opens each ("The view: ..."), and
# the tower each part's libraries belong to.
PART_TOWERS = {"base": "base", "devices": "devices", "rules": "rules", "view": "view", "top": "top",
               "tools": "top"}


def read_layer_parts(architecture_file):
    """{library: tower} for the libraries of the table of libraries, by the part that lists them."""
    with open(architecture_file, encoding="utf-8") as page:
        text = page.read()
    match = re.search(r"<!-- layers -->(.*?)<!-- /layers -->", text, re.S)
    parts, tower = {}, None
    for line in match.group(1).splitlines() if match else []:
        opening = re.match(r"^The (\w+)[:.]", line.strip())
        if opening:
            tower = PART_TOWERS.get(opening.group(1).lower())
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0].isdigit() and tower:
            parts[cells[1]] = tower
    return parts


def check_folders(table, parts, towers):
    """A folder belongs to one tower: every tower folder is a top folder of src/ (or tools) and
    no tower holds a folder of another; every library lies in a folder of its own tower."""
    errors = []
    for tower, root in towers:
        if root.startswith("src/") and "/" in root[len("src/"):]:
            errors.append(f"folder {root} of the {tower} is not a top folder of src/: a top folder "
                          "belongs to one tower")
        for other_tower, other in towers:
            if other != root and holds(other, root):
                errors.append(f"folder {root} of the {tower} lies in {other} of the {other_tower}: "
                              "a folder belongs to one tower")
    for library in sorted(table):
        folder = table[library][1]
        tower = parts.get(library)
        held = tower_of(folder, towers)
        if held is None:
            errors.append(f"library {library} lies in {folder}, outside every tower's folders")
        elif tower is not None and held != tower:
            roots = ", ".join(root for name, root in towers if name == tower)
            errors.append(f"library {library} of the {tower} lies in {folder}, outside its tower's "
                          f"folders ({roots})")
    return errors


def read_graph(dot_file):
    """The project's libraries and their direct links, from CMake's graphviz output:
    ({library: kind}, set of (from, to))."""
    names, kinds, links = {}, {}, set()
    node = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];')
    edge = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')
    for line in open(dot_file, encoding="utf-8"):
        if m := node.match(line):
            names[m.group(1)] = m.group(2)
            kinds[m.group(2)] = m.group(3)
        elif m := edge.match(line):
            links.add((names[m.group(1)], names[m.group(2)]))
    return kinds, links


def is_natives(library, folder):
    """A library of natives: every script binding lives under src/natives."""
    return library.endswith("_natives") or folder.startswith("src/natives/")


def may_link_script(library, folder):
    return is_natives(library, folder) or library == "app" or folder.startswith("tools/")


def is_testkit(library, folder):
    """A test kit: what tests and tools share (test data, a runner), never linked by the game."""
    return library.endswith("_testkit") and folder.endswith("/testkit")


def may_link_natives(library, folder):
    return library == "app" or folder.startswith("tools/") or is_testkit(library, folder)


def may_link_testkit(library, folder):
    return is_testkit(library, folder) or folder.startswith("tools/")


def check_towers(table, actual, towers):
    """Only executables link a device implementation; a library of the rules links no library
    of the view and no device (its interface or an implementation)."""
    errors = []
    for library in sorted(actual):
        if library not in table:
            continue
        folder = table[library][1]
        for target in sorted(actual[library]):
            if target not in table:
                continue
            target_folder = table[target][1]
            if is_device_implementation(target, target_folder, towers):
                errors.append(f"{library} links the device implementation {target}: only executables "
                              "choose a device's implementation")
            if tower_of(folder, towers) != "rules":
                continue
            target_tower = tower_of(target_folder, towers)
            if target_tower == "view":
                errors.append(f"{library} (rules) links {target} (view): the rules never know the view")
            elif target_tower == "devices" and not is_device_implementation(target, target_folder, towers):
                errors.append(f"{library} (rules) links the device interface {target}: the rules "
                              "never reach a device")
    return errors


def check_layers(architecture_file, dot_file, planted=None):
    table = read_layer_table(architecture_file)
    towers = read_towers(architecture_file)
    kinds, links = read_graph(dot_file)
    if planted:
        links.add(planted)
        if planted[0] in table:
            table[planted[0]][2].add(planted[1])
    # Executables (egg) stand above everything; imported targets (ZLIB::ZLIB, ...) and the
    # system's library files they bring by path (/usr/lib/.../libgmp.so) are not ours.
    ours = {name for name, kind in kinds.items() if kind != "egg" and "::" not in name and not name.startswith("/")}
    errors = []
    for library in sorted(ours - table.keys()):
        errors.append(f"library {library} is not in the table of {architecture_file}")
    for library in sorted(table.keys() - ours):
        errors.append(f"library {library} of the table is not built")
    actual = {library: set() for library in ours}
    for source, target in links:
        if source in ours and target in ours:
            actual[source].add(target)
    for library in sorted(ours & table.keys()):
        rank, folder, documented = table[library]
        for target in sorted(actual[library]):
            if target not in table:
                continue
            if table[target][0] >= rank:
                errors.append(f"{library} (rank {rank}) links {target} (rank {table[target][0]}): "
                              "a library links only lower ranks")
            if target == SCRIPT_LIBRARY and not may_link_script(library, folder):
                errors.append(f"{library} links the script machine: its natives belong in a "
                              "natives library")
            if is_natives(target, table[target][1]) and not may_link_natives(library, folder):
                errors.append(f"{library} links the natives library {target}")
            if is_testkit(target, table[target][1]) and not may_link_testkit(library, folder):
                errors.append(f"{library} links the test kit {target}: only tests and tools link a test kit")
        for target in sorted(actual[library] - documented):
            errors.append(f"{library} links {target}, which the table does not say")
        for target in sorted(documented - actual[library]):
            errors.append(f"the table says {library} links {target}, which it does not")
    errors += check_towers(table, actual, towers)
    errors += check_folders(table, read_layer_parts(architecture_file), towers)
    return errors


def configure_and_check(cmake, source_dir, work_dir, architecture_file, planted=None):
    dot_file = os.path.join(work_dir, "libraries.dot")
    result = subprocess.run([cmake, "-S", source_dir, "-B", work_dir, "-G", "Ninja",
                             "-DVZV_BUILD_TESTS=OFF", "-DVZV_BUILD_BENCH=OFF",
                             f"--graphviz={dot_file}"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        return [f"configuring {source_dir} failed:\n{result.stderr}"]
    return check_layers(architecture_file, dot_file, planted)


SCRIPT_INCLUDE = re.compile(r'^\s*#\s*include\s+"script/')


def may_include_script(relative_path):
    parts = relative_path.split(os.sep)
    return (parts[1] in ("script", "app")) or "natives" in parts[:-1]


def check_script_headers(source_dir):
    errors = []
    src = os.path.join(source_dir, "src")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source_dir)
            if may_include_script(relative):
                continue
            for number, line in enumerate(open(path, encoding="utf-8"), 1):
                if SCRIPT_INCLUDE.match(line):
                    errors.append(f"{relative}:{number}: includes a header of the script machine")
    return errors


CLASS_DECLARATION = re.compile(r"\b(?:class|struct)\s+(?:alignas\s*\([^)]*\)\s*)?(\w+)")
ENUM_CLASS = re.compile(r"\benum\s+(?:class|struct)\s+\w+")
# An out-of-line definition starts at the line's first column: [return type] Qualified::name(.
MEMBER_DEFINITION = re.compile(r"\b((?:\w+(?:<[^<>();]*>)?::)+)(~?\w+|operator\s*(?:\(\)|[^\s(]+))\s*\(")


def library_of(relative_folder, folders):
    """The library of the longest table folder that holds the folder (None outside them)."""
    best = None
    for folder, library in folders.items():
        if holds(folder, relative_folder) and (best is None or len(folder) > len(best[0])):
            best = (folder, library)
    return best[1] if best else None


def source_files(source_dir, extensions):
    for top in ("src", "tools"):
        for folder, _, files in os.walk(os.path.join(source_dir, top)):
            for name in sorted(files):
                if name.endswith(extensions):
                    path = os.path.join(folder, name)
                    yield path, os.path.relpath(path, source_dir)


def class_names(source_dir):
    """Every name the sources declare as a class or a struct (namespaces are not classes)."""
    names = set()
    for path, _ in source_files(source_dir, (".h", ".cpp")):
        text = ENUM_CLASS.sub("", open(path, encoding="utf-8", errors="replace").read())
        names.update(CLASS_DECLARATION.findall(text))
    return names


def member_definitions(path, classes):
    """(class, line number) of every out-of-line member function the file defines."""
    found = []
    for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
        if not line[:1].strip() or line.startswith(("#", "//", "/*", "*", "return ")):
            continue
        for match in MEMBER_DEFINITION.finditer(line):
            if any(mark in line[:match.start()] for mark in "({=;"):
                break  # a call in a body written on the same line
            owner = re.sub(r"<[^<>]*>", "", match.group(1))[:-2]
            if owner.split("::")[-1] in classes:
                found.append((owner, number))
                break
    return found


def check_class_libraries(source_dir, architecture_file):
    """A class whose member functions are defined in two libraries or more, with where."""
    folders = {folder: library for library, (_, folder, _) in read_layer_table(architecture_file).items()}
    classes = class_names(source_dir)
    defined = {}
    # Headers count too: a member defined out of its class in a header (inline, or a template's)
    # is compiled into every library that includes it, but belongs to the header's library.
    for path, relative in source_files(source_dir, (".cpp", ".h")):
        library = library_of(os.path.dirname(relative), folders)
        if library is None:
            continue
        for owner, number in member_definitions(path, classes):
            defined.setdefault(owner, {}).setdefault(library, f"{relative}:{number}")
    errors = []
    for owner in sorted(defined):
        if len(defined[owner]) > 1:
            places = ", ".join(f"{library} ({where})" for library, where in sorted(defined[owner].items()))
            errors.append(f"class {owner} has members defined in {len(defined[owner])} libraries: {places}: a class "
                          "lives in one library; the other side takes it through free functions of its own")
    return errors


# A class's name: its prefix (the word before its first underscore, or GF), its type letter (C or S
# before a capital) and the name that remains.
CLASS_NAME = re.compile(r"^(?:(GF)(?=[A-Z])|([A-Za-z0-9]+)_)?(?:[CS](?=[A-Z]))?(\w+)$")


def file_names_of(owner):
    """The names a file of the class's members begins with, underscores aside: the class's name
    without its type letter, with or without its prefix (DBS_CColumn: Column, DBSColumn;
    Game_Vazuvav: Vazuvav, GameVazuvav; GFHardDriveCache: HardDriveCache, GFHardDriveCache).
    A nested class's files may be named after the class that holds it."""
    names = set()
    for leaf in owner.split("::"):
        match = CLASS_NAME.match(leaf)
        prefix, name = (match.group(1) or match.group(2) or ""), match.group(3)
        names.add(name.replace("_", ""))
        if prefix:
            names.add((prefix + name).replace("_", ""))
    return names


def is_named_after(relative, owner):
    stem = os.path.splitext(os.path.basename(relative))[0].replace("_", "")
    return any(stem.startswith(name) for name in file_names_of(owner))


def read_class_file_table(architecture_file):
    """The table between the class-file markers: a set of (class, file) pairs allowed to stand."""
    with open(architecture_file, encoding="utf-8") as stream:
        text = stream.read()
    match = re.search(r"<!-- class files -->(.*?)<!-- /class files -->", text, re.S)
    allowed = set()
    for line in (match.group(1).splitlines() if match else []):
        cells = [cell.strip().strip("`") for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or cells[0] in ("Class", "") or set(cells[0]) <= set("-:"):
            continue
        allowed.add((cells[0], cells[1]))
    return allowed


def check_class_files(source_dir, architecture_file):
    """A member defined in the file of another class while its own class has files of its own, and
    a file of a class spread over several files that is not named after it, with where; and a row
    of the table of class files no longer needed."""
    folders = {folder: library for library, (_, folder, _) in read_layer_table(architecture_file).items()}
    allowed = read_class_file_table(architecture_file)
    classes = class_names(source_dir)
    in_file = {}
    files_of = {}
    for path, relative in source_files(source_dir, (".cpp",)):
        if library_of(os.path.dirname(relative), folders) is None:
            continue
        for owner, number in member_definitions(path, classes):
            in_file.setdefault(relative, []).append((owner, number))
            files_of.setdefault(owner, set()).add(relative)
    errors = []
    used = set()
    reported = set()
    for relative in sorted(in_file):
        owners = {owner for owner, _ in in_file[relative]}
        hosts = sorted(owner for owner in owners if is_named_after(relative, owner))
        for owner in sorted(owners):
            outer = owner.split("::")[0]
            if is_named_after(relative, owner) or not hosts or outer in hosts:
                continue
            own = sorted(other for other in files_of[owner] if is_named_after(other, owner))
            if not own:
                continue
            if (owner, relative) in allowed:
                used.add((owner, relative))
                continue
            lines = ", ".join(str(number) for name, number in in_file[relative] if name == owner)
            reported.add((owner, relative))
            errors.append(f"{relative} (the file of {', '.join(hosts)}) defines members of {owner} (lines {lines}), whose "
                          f"own files are {', '.join(own)}: a class's members live in its own files")
    for owner in sorted(files_of):
        if len(files_of[owner]) < 2:
            continue
        for relative in sorted(files_of[owner]):
            if is_named_after(relative, owner) or (owner, relative) in reported:
                continue
            if (owner, relative) in allowed:
                used.add((owner, relative))
                continue
            lines = ", ".join(str(number) for name, number in in_file[relative] if name == owner)
            names = " or ".join(f"{name}*.cpp" for name in sorted(file_names_of(owner), key=len))
            errors.append(f"{relative} defines members of {owner} (lines {lines}), whose members are spread over "
                          f"{len(files_of[owner])} files: each of them is named {names}")
    for owner, relative in sorted(allowed - used):
        errors.append(f"the table of class files lists {owner} in {relative}, which no longer defines a member of it "
                      "there")
    return errors


# A declaration at a line's start: a type or namespace with its body or base, an alias, or a
# function (a return type before the name). Forward declarations and calls are not declarations.
TYPE_DECLARATION = re.compile(
    r"^(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum(?:\s+class|\s+struct)?|namespace)\s+"
    r"(?:alignas\([^)]*\)\s*)?(\w+)\s*(?:final\s*)?[:{]", re.M)
ALIAS_DECLARATION = re.compile(r"^\s*using\s+(\w+)\s*=|^typedef\b[^;(]*?\b(\w+)\s*;|^typedef\b[^;]*?\(\s*\*\s*(\w+)\s*\)", re.M)
FUNCTION_DECLARATION = re.compile(
    r"^(?!return\b|else\b|case\b|delete\b|new\b)(?:[\w:<>,]+[\s*&]+)+[*&]?(\w+)\s*\(", re.M)
PREFIX = re.compile(r"^(GF)(?=[A-Z])|^([A-Z][A-Za-z0-9]*)_")
COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def read_prefix_table(architecture_file):
    """The table between the prefix markers: {prefix: set of libraries} ({} without one)."""
    with open(architecture_file, encoding="utf-8") as stream:
        text = stream.read()
    match = re.search(r"<!-- prefixes -->(.*?)<!-- /prefixes -->", text, re.S)
    table = {}
    for line in (match.group(1).splitlines() if match else []):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or cells[0] in ("Prefix", "") or set(cells[0]) <= set("-:"):
            continue
        table[cells[0].strip("`")] = {library.strip().strip("`") for library in cells[1].split(",") if library.strip()}
    return table


def declared_names(path):
    """(name, line number) of every type, namespace, alias and function the file declares."""
    with open(path, encoding="utf-8", errors="replace") as stream:
        text = COMMENT_OR_LITERAL.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), stream.read())
    found = []
    for pattern in (TYPE_DECLARATION, ALIAS_DECLARATION, FUNCTION_DECLARATION):
        for match in pattern.finditer(text):
            name = next(group for group in match.groups() if group)
            found.append((name, text.count("\n", 0, match.start()) + 1))
    return found


def check_prefixes(source_dir, architecture_file):
    """A prefix declared by two libraries that no module of the table of prefixes holds, and a
    row of that table no longer needed, with where."""
    table = read_layer_table(architecture_file)
    folders = {folder: library for library, (_, folder, _) in table.items()}
    modules = read_prefix_table(architecture_file)
    # A name declared again by a library above (an opaque alias repeated) is the lower one's.
    declared = {}
    for path, relative in source_files(source_dir, (".h", ".cpp")):
        library = library_of(os.path.dirname(relative), folders)
        if library is None:
            continue
        for name, number in declared_names(path):
            prefix = PREFIX.match(name)
            if prefix is None:
                continue
            rank = table[library][0]
            if name not in declared or rank < declared[name][0]:
                declared[name] = (rank, library, prefix.group(1) or prefix.group(2), f"{relative}:{number}")
    used = {}
    for name, (_, library, prefix, where) in sorted(declared.items()):
        used.setdefault(prefix, {}).setdefault(library, (name, where))
    errors = []
    for prefix in sorted(used):
        libraries = used[prefix]
        if len(libraries) < 2:
            continue
        outside = sorted(set(libraries) - modules.get(prefix, set()))
        if prefix in modules and not outside:
            continue
        places = ", ".join(f"{library} ({name}, {where})" for library, (name, where) in sorted(libraries.items()))
        if prefix in modules:
            errors.append(f"prefix {prefix} is declared by {', '.join(outside)}, outside its module in the table of "
                          f"prefixes: {places}")
        else:
            errors.append(f"prefix {prefix} is declared by {len(libraries)} libraries: {places}: a prefix names one "
                          "library; give one side a prefix of its own, or list the module in the table of prefixes")
    for prefix in sorted(modules):
        if len(used.get(prefix, {})) < 2:
            errors.append(f"the table of prefixes lists {prefix}, which no two libraries declare names with any more")
    return errors


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"/]+)/[^"]*"', re.M)


def folder_includes(source_dir):
    """{top folder: {top folder it includes: the first file and line that does}} over src/."""
    root = os.path.join(source_dir, "src")
    tops = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}
    graph = {top: {} for top in tops}
    for top in sorted(tops):
        for folder, _, files in sorted(os.walk(os.path.join(root, top))):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                text = open(path, encoding="utf-8", errors="replace").read()
                for match in INCLUDE.finditer(text):
                    target = match.group(1)
                    if target in tops and target != top and target not in graph[top]:
                        number = text.count("\n", 0, match.start()) + 1
                        graph[top][target] = f"{os.path.relpath(path, source_dir)}:{number}"
    return graph


def check_folders_graph(source_dir):
    """Every cycle of the top folders' include graph, each with the include behind each arrow."""
    graph = folder_includes(source_dir)
    # Strongly connected components (Tarjan): a component of more than one folder is a cycle.
    index, low, stack, on_stack, components = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(graph[node]):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                components.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    errors = []
    for component in sorted(components):
        arrows = [f"{source} -> {target} ({graph[source][target]})"
                  for source in component for target in sorted(graph[source]) if target in component]
        errors.append(f"the top folders {', '.join(component)} include each other: {'; '.join(arrows)}: "
                      "a folder includes only the folders below it")
    return errors


def parse_plant(arguments):
    if "--plant" not in arguments:
        return arguments, None
    at = arguments.index("--plant")
    source, _, target = arguments[at + 1].partition(":")
    return arguments[:at] + arguments[at + 2:], (source, target)


def main(arguments):
    arguments, planted = parse_plant(arguments)
    if len(arguments) == 3 and arguments[0] == "layers":
        errors = check_layers(arguments[1], arguments[2], planted)
    elif len(arguments) == 5 and arguments[0] == "configure":
        errors = configure_and_check(*arguments[1:], planted=planted)
    elif len(arguments) == 2 and arguments[0] == "script-headers":
        errors = check_script_headers(arguments[1])
    elif len(arguments) == 3 and arguments[0] == "classes":
        errors = check_class_libraries(arguments[1], arguments[2])
    elif len(arguments) == 3 and arguments[0] == "class-files":
        errors = check_class_files(arguments[1], arguments[2])
    elif len(arguments) == 2 and arguments[0] == "folders":
        errors = check_folders_graph(arguments[1])
    elif len(arguments) == 3 and arguments[0] == "prefixes":
        errors = check_prefixes(arguments[1], arguments[2])
    else:
        sys.exit(__doc__)
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
