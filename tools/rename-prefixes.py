#!/usr/bin/env python3
"""Gives each library's names its own prefix, and names a class's source files after the class.

  rename-prefixes.py [--dry-run] [source dir]

Run from anywhere; the source dir is the project's root (the folder above tools/ by default).
Run it once, on a tree where everything is merged: it renames by whole words across the
sources, tests, benchmarks, tools and documents, so names written after the last run are
renamed too. A second run finds nothing to do and changes nothing. --dry-run prints what
would change.

Three kinds of moves:
- PREFIX_MOVES: a library that shared its prefix with another gets a prefix of its own. A name
  with the old prefix belongs to the lowest-ranked library whose code (comments and literals
  left out) writes it: a library sees only its own names and those of the libraries it links,
  which rank lower. The names that belong to the library named take the new prefix.
- NAME_MOVES: single names that carried another library's prefix (or a class's of another
  library).
- FILE_MOVES: source files holding the member functions of one class, renamed
  <Class><Concern>.cpp; the CMakeLists.txt that lists each, and every mention of its path, follow.
"""
import importlib.util
import os
import re
import subprocess
import sys

# (library of ARCHITECTURE.md's table, old prefix, new prefix)
PREFIX_MOVES = [
    ("services", "App_", "Svc_"),
    ("app_preprocess", "App_", "Prep_"),
    ("game", "App_", "Session_"),
    ("app_testkit", "App_", "AppTestkit_"),
]

# Names of render and scene that carried the framework's GF without being its own.
NAME_MOVES = {
    "GFDeviceCaps": "Render_CDeviceCaps",
    "GFDeviceDescription": "Render_SDeviceDescription",
    "GFPrecacheRenderer": "Render_CPrecacheRenderer",
    "GFShadowFormat": "Render_SShadowFormat",
    "GFShadowFormatCaps": "Render_SShadowFormatCaps",
    "GFFogParams": "Scene_SFogParams",
    # The world's functions that take the stage are the world's (the stage keeps CStageData_).
    "CStageData_fnBuildPodium": "World_fnBuildPodium",
    "CStageData_fnComputePlacement": "World_fnComputePlacement",
    "CStageData_fnGetPodiumFileName": "World_fnGetPodiumFileName",
    "CStageData_fnPlaceDebugSprintMarkers": "World_fnPlaceDebugSprintMarkers",
    "CStageData_fnBuildIsolatedBuildings": "World_fnBuildIsolatedBuildings",
    "CStageData_fnBuildScene": "World_fnBuildScene",
    # The road build's, not the stage's road class's.
    "CRoad_fnNewRoadTemp": "RoadBuild_fnNewRoadTemp",
}

# (old path, new path) from the source root.
FILE_MOVES = [
    ("src/world/scenery/BlocVariants.cpp", "src/world/scenery/BlocManagerVariants.cpp"),
    ("src/world/scenery/TownBlocs.cpp", "src/world/scenery/BlocManagerTowns.cpp"),
    ("src/stage/RoadScene.cpp", "src/stage/RoadNetworkSceneParts.cpp"),
    ("src/stage/StageRouteStore.cpp", "src/stage/StageDataRouteStore.cpp"),
    ("src/stage/RoadSections.cpp", "src/stage/StageDataRoadSections.cpp"),
    ("src/stage/route/StageRouteBuild.cpp", "src/stage/route/RaceRouteBuild.cpp"),
    ("src/database/DebugDump.cpp", "src/database/DatabaseDebugDump.cpp"),
    ("src/database/Synchronization.cpp", "src/database/DatabaseDataSynchronization.cpp"),
    ("src/manager/team/Process_TrainingPlans.cpp", "src/manager/team/Process_TrainingVab6Plans.cpp"),
    ("src/manager/transfer/TransferSettlements.cpp", "src/manager/transfer/Process_Transfer_IA_Settlements.cpp"),
    ("src/raceclient/race/JerseyHolders.cpp", "src/raceclient/race/RaceAbstractJerseyHolders.cpp"),
    ("src/raceclient/race/PreRaceData.cpp", "src/raceclient/race/RaceAbstractPreRace.cpp"),
    ("src/race/tactics/strategy/StageStrategies.cpp", "src/race/tactics/strategy/NormalStrategyStages.cpp"),
    ("src/race/tactics/strategy/StrategicGroups.cpp", "src/race/tactics/strategy/NormalStrategyGroups.cpp"),
    ("src/race/tactics/strategy/StrategySetUp.cpp", "src/race/tactics/strategy/NormalStrategySetUp.cpp"),
    ("src/race/tactics/strategy/TeamTactics.cpp", "src/race/tactics/strategy/NormalStrategyTeamTactics.cpp"),
]

# Where names and paths are rewritten.
TREES = ("src", "tests", "bench", "tools", "data/scripts", "data/flow", "cmake")
TOP_FILES = ("ARCHITECTURE.md", "README.md", "DEVELOPERS.md", "CMakeLists.txt", "test.sh", "run.sh", "bench.sh")
TEXT_ENDINGS = (".h", ".hpp", ".cpp", ".c", ".inl", ".py", ".txt", ".md", ".cmake", ".cn", ".cnd", ".sh", ".tsv",
                ".glsl", ".vert", ".frag", ".in", ".json")
SELF = os.path.join("tools", "rename-prefixes.py")

CODE_ENDINGS = (".h", ".hpp", ".cpp", ".c", ".inl")
COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def load_architecture_check(root):
    spec = importlib.util.spec_from_file_location("check_architecture", os.path.join(root, "tools", "check-architecture.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def text_files(root):
    for name in TOP_FILES:
        if os.path.isfile(os.path.join(root, name)):
            yield name
    for tree in TREES:
        for folder, folders, files in os.walk(os.path.join(root, tree)):
            folders[:] = sorted(f for f in folders if not f.startswith("."))
            for name in sorted(files):
                if name.endswith(TEXT_ENDINGS) or name == "CMakeLists.txt":
                    relative = os.path.relpath(os.path.join(folder, name), root)
                    if relative != SELF:
                        yield relative


def read(root, relative):
    with open(os.path.join(root, relative), encoding="utf-8", errors="surrogateescape") as stream:
        return stream.read()


def write(root, relative, text):
    with open(os.path.join(root, relative), "w", encoding="utf-8", errors="surrogateescape", newline="") as stream:
        stream.write(text)


def prefix_renames(root, check):
    """{old name: new name} for the names of PREFIX_MOVES' libraries."""
    table = check.read_layer_table(os.path.join(root, "ARCHITECTURE.md"))
    folders = {folder: library for library, (_, folder, _) in table.items()}
    moves = {library: (old, new) for library, old, new in PREFIX_MOVES}
    owners = {}  # name -> (rank, library)
    for old in sorted({old for _, old, _ in PREFIX_MOVES}):
        pattern = re.compile(r"\b" + re.escape(old) + r"\w+")
        for relative in text_files(root):
            if not relative.endswith(CODE_ENDINGS):
                continue
            library = check.library_of(os.path.dirname(relative), folders)
            if library is None:
                continue
            rank = table[library][0]
            code = COMMENT_OR_LITERAL.sub(" ", read(root, relative))
            for name in set(pattern.findall(code)):
                if name not in owners or rank < owners[name][0]:
                    owners[name] = (rank, library)
    renames = {}
    for name, (_, library) in owners.items():
        if library in moves and name.startswith(moves[library][0]):
            old, new = moves[library]
            renames[name] = new + name[len(old):]
    return renames


def rename_words(root, renames, dry_run):
    if not renames:
        return 0
    pattern = re.compile(r"\b(" + "|".join(re.escape(name) for name in sorted(renames, key=len, reverse=True)) + r")\b")
    changed = 0
    for relative in text_files(root):
        text = read(root, relative)
        new_text = pattern.sub(lambda match: renames[match.group(1)], text)
        if new_text != text:
            changed += 1
            if dry_run:
                print(f"would rename names in {relative}")
            else:
                write(root, relative, new_text)
    return changed


def move_files(root, dry_run):
    """git mv each FILE_MOVES file still at its old place; then rewrite the paths that name it."""
    moved = []
    for old, new in FILE_MOVES:
        if not os.path.exists(os.path.join(root, old)):
            continue
        if os.path.exists(os.path.join(root, new)):
            print(f"{new} exists already: {old} is not moved (merge the two by hand)")
            continue
        moved.append((old, new))
        if dry_run:
            print(f"would move {old} to {new}")
        else:
            subprocess.run(["git", "-C", root, "mv", old, new], check=True)
    if not moved:
        return 0
    # A bare file name is rewritten outside a CMakeLists.txt only when no other file has it.
    base_names = {}
    for relative in text_files(root):
        base_names[os.path.basename(relative)] = base_names.get(os.path.basename(relative), 0) + 1
    changed = 0
    for relative in text_files(root):
        text = read(root, relative)
        new_text = text
        for old, new in moved:
            # The path from every folder above the file, as a CMakeLists.txt or a comment writes it.
            parts_old, parts_new = old.split("/"), new.split("/")
            for start in range(len(parts_old)):
                if start and os.path.basename(relative) == "CMakeLists.txt":
                    # A CMakeLists.txt names its files from its own folder.
                    here = os.path.dirname(relative)
                    if "/".join(parts_old[:start]) != here:
                        continue
                old_path, new_path = "/".join(parts_old[start:]), "/".join(parts_new[start:])
                if start == len(parts_old) - 1 and os.path.basename(relative) != "CMakeLists.txt" \
                        and base_names.get(parts_new[-1], 0) + base_names.get(parts_old[-1], 0) > 1:
                    continue  # a bare file name another folder's file has too
                new_text = re.sub(r"(?<![\w./])" + re.escape(old_path) + r"(?![\w])", new_path, new_text)
        if new_text != text:
            changed += 1
            if dry_run:
                print(f"would rewrite paths in {relative}")
            else:
                write(root, relative, new_text)
    return changed


def main(arguments):
    dry_run = "--dry-run" in arguments
    arguments = [argument for argument in arguments if argument != "--dry-run"]
    root = os.path.abspath(arguments[0] if arguments else os.path.join(os.path.dirname(__file__), ".."))
    check = load_architecture_check(root)
    renames = prefix_renames(root, check)
    renames.update({old: new for old, new in NAME_MOVES.items()})
    for old, new in sorted(renames.items()):
        print(f"{old} -> {new}")
    names = rename_words(root, renames, dry_run)
    files = move_files(root, dry_run)
    print(f"{len(renames)} names, {names} files with names renamed, {files} files with paths rewritten")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
