#!/usr/bin/env python3
"""Moves the source tree into one folder per tower and rooms inside the big folders.

    python3 tools/move-folders.py [--dry-run] [<source tree>]

The moves, by rule:
  - the devices sit together: src/platform/{video,gl,audio} -> src/devices/{video,gl,audio};
  - the framework's signals are the base's: src/framework/signals -> src/signals;
  - the race view is a top folder of its own, in rooms: src/race/client/<file> ->
    src/raceclient/<room>/<file> by the table RACE_CLIENT_ROOMS, its shaders with it;
  - the tactics get rooms: src/race/tactics/<file> -> src/race/tactics/<room>/<file> by the
    table TACTICS_ROOMS;
  - tests/ mirrors src/: tests/platform/{video,gl,audio} -> tests/devices/...,
    tests/framework/signals -> tests/signals, tests/race/client -> tests/raceclient.

Then, across src/, tests/, bench/, tools/, cmake/, data/'s build files and the pages at the top:
every `#include` and every path that names a moved file or folder is rewritten, relative
paths of the moved tests are made relative to their new folders, the race client's source
list names its rooms, and the CMakeLists that add the moved folders add them at their new
places.

A file of src/race/client or src/race/tactics that no table names stops the script before it
moves anything: it prints the files and exits 1, so that the table can be given their rooms.
The script can run again on a tree that is already moved (in whole or in part): what is in
place stays, what is left at an old place moves, old paths in any file are rewritten.
Files are moved with `git mv` in a git work tree. --dry-run prints the moves only.
"""
import os
import re
import shutil
import subprocess
import sys

# The race view's rooms: the race object, riders and their textures, the world and its vehicles,
# cameras and podium, sound and commentary, replay and observation.
RACE_CLIENT_ROOMS = {
    "race": """
        ClientContext.cpp ClientContext.h ClientData.cpp ClientData.h GameWorld.h JerseyHolders.cpp
        PreRaceData.cpp RaceAbstract.cpp RaceAbstract.h RaceAbstractAudience.cpp
        RaceAbstractBestMoments.cpp RaceAbstractCameras.cpp RaceAbstractDisplay.cpp
        RaceAbstractPackets.cpp RaceAbstractPodium.cpp RaceAbstractReplay.cpp
        RaceAbstractSelection.cpp RaceAbstractSprints.cpp RaceAbstractUpdate.cpp
        RaceAbstractWheels.cpp RaceServices.cpp RaceServices.h Sprint.cpp Sprint.h
    """,
    "riders": """
        AnimationManager.cpp AnimationManager.h Cyclist.cpp Cyclist.h CyclistAnimation.cpp
        CyclistManager.cpp CyclistManager.h CyclistPick.cpp CyclistPick.h CyclistRace.h
        CyclistSkinning.cpp CyclistSkinning.h Group.cpp Group.h Peloton.cpp Peloton.h
        RiderNodes.cpp RiderNodes.h RiderTextures.cpp Team.cpp Team.h TextureComposer.h
        TextureCompositionInfos.cpp TextureCompositionInfos.h WheelBuffer.cpp WheelBuffer.h
        WorldTextureComposer.cpp WorldTextureComposer.h
    """,
    "world": """
        AudienceAI.cpp AudienceAI.h LensFlare.cpp LensFlare.h RoadPlacement.cpp RoadPlacement.h
        RoadTags.cpp RoadTags.h SplineActor.cpp SplineActor.h Vehicle.cpp Vehicle.h World.cpp
        World.h WorldParticles.cpp WorldRoadTags.cpp
    """,
    "cameras": """
        CameraManager.cpp CameraManager.h Podium.cpp Podium.h Selection.cpp Selection.h
    """,
    "sound": """
        Commentary.cpp Commentary.h RaceSoundScene.cpp RaceSoundScene.h RiderChannelAllocator.cpp
        RiderChannelAllocator.h Sound.cpp Sound.h SoundCommentary.cpp SoundScene.h SoundUpdate.cpp
    """,
    "replay": """
        BestMoments.cpp BestMoments.h Observation.cpp Observation.h Replay.cpp Replay.h
    """,
}

# The tactics' rooms: the one-day races' rules, the stage races' rules, what every rule shares
# (the rule machinery and the order controllers) and the strategy the rules are chosen by. The
# registration with the race server (Tactics.h) stays at the top of the folder.
TACTICS_ROOMS = {
    "oneday": """
        ClassicAttackRules.cpp ClassicAttackRules.h ClassicRules.cpp ClassicRules.h
        ClassicRulesChase.cpp ClassicRulesMarlou.cpp ClassicRulesSprint.cpp ClassicRulesSupport.h
    """,
    "stagerace": """
        TourAttackRules.cpp TourAttackRules.h TourAttackRulesEscape.cpp TourAttackRulesMountain.cpp
        TourAttackRulesNoEscape.cpp TourAttackTerms.cpp TourAttackTerms.h TourRuleTerms.cpp
        TourRuleTerms.h TourRules.cpp TourRules.h TourRulesProtection.cpp TourRulesSprint.cpp
    """,
    "common": """
        CommonRuleTerms.cpp CommonRuleTerms.h CommonRules.cpp CommonRules.h CommonRulesEscaped.cpp
        CommonRulesFinish.cpp CyclistInterfaces.cpp CyclistInterfaces.h RuleTests.cpp RuleTests.h
        RulesContainer.cpp RulesContainer.h
    """,
    "strategy": """
        LeaderTypes.cpp NormalStrategy.cpp NormalStrategy.h Situation.cpp StageCriteria.cpp
        StageCriteria.h StageStrategies.cpp StrategicGroups.cpp StrategySetUp.cpp TeamTactics.cpp
    """,
}
TACTICS_TOP = {"CMakeLists.txt", "Tactics.cpp", "Tactics.h"}

# Whole folders, old -> new, repository paths. Nested moves come before their parents.
FOLDER_MOVES = [
    ("src/platform/video", "src/devices/video"),
    ("src/platform/gl", "src/devices/gl"),
    ("src/platform/audio", "src/devices/audio"),
    ("src/framework/signals", "src/signals"),
    ("src/race/client/shaders", "src/raceclient/shaders"),
    ("tests/platform/video", "tests/devices/video"),
    ("tests/platform/gl", "tests/devices/gl"),
    ("tests/platform/audio", "tests/devices/audio"),
    ("tests/framework/signals", "tests/signals"),
    ("tests/race/client", "tests/raceclient"),
]
# Folder paths as other files name them once the files inside have moved.
FOLDER_RENAMES = FOLDER_MOVES + [("src/race/client", "src/raceclient")]

# Where the rewrite looks: these folders (all their text files) and these single files.
REWRITE_FOLDERS = ["src", "tests", "bench", "tools", "cmake"]
REWRITE_FILES = ["CMakeLists.txt", "ARCHITECTURE.md", "README.md", "DEVELOPERS.md", "test.sh",
                 "data/CMakeLists.txt", "data/scripts/README.md"]
TEXT_EXTENSIONS = (".h", ".hh", ".hpp", ".inl", ".c", ".cc", ".cpp", ".in", ".cmake", ".py", ".sh",
                   ".md", ".txt", ".allow")
SELF = "tools/move-folders.py"

INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")', re.M)


def room_table(rooms):
    table = {}
    for room, names in rooms.items():
        for name in names.split():
            table[name] = room
    return table


def tracked_files(root):
    """The tree's files, repository paths: git's list in a work tree, else every file."""
    try:
        out = subprocess.run(["git", "ls-files", "-z"], cwd=root, check=True, capture_output=True).stdout
        return sorted(path for path in out.decode().split("\0") if path and os.path.isfile(os.path.join(root, path)))
    except (subprocess.CalledProcessError, FileNotFoundError):
        files = []
        for directory, subdirectories, names in os.walk(root):
            subdirectories[:] = [d for d in subdirectories if d not in (".git", "build")]
            for name in names:
                files.append(os.path.relpath(os.path.join(directory, name), root))
        return sorted(files)


def plan_moves(files):
    """{old path: new path} for every file the rules move, and the files no rule places."""
    client_rooms = room_table(RACE_CLIENT_ROOMS)
    tactics_rooms = room_table(TACTICS_ROOMS)
    moves, unplaced = {}, []
    for path in files:
        for old, new in FOLDER_MOVES:
            if path.startswith(old + "/"):
                moves[path] = new + path[len(old):]
                break
        else:
            folder, name = os.path.split(path)
            if folder == "src/race/client":
                if name == "CMakeLists.txt":
                    moves[path] = "src/raceclient/CMakeLists.txt"
                elif name in client_rooms:
                    moves[path] = f"src/raceclient/{client_rooms[name]}/{name}"
                else:
                    unplaced.append(path)
            elif path.startswith("src/race/client/"):
                unplaced.append(path)
            elif folder == "src/race/tactics":
                if name in tactics_rooms:
                    moves[path] = f"src/race/tactics/{tactics_rooms[name]}/{name}"
                elif name not in TACTICS_TOP:
                    unplaced.append(path)
            elif path.startswith("src/raceclient/") and folder == "src/raceclient" and name != "CMakeLists.txt":
                # A file merged into the new folder without a room.
                if name in client_rooms:
                    moves[path] = f"src/raceclient/{client_rooms[name]}/{name}"
                else:
                    unplaced.append(path)
    return moves, unplaced


def path_rules(moves):
    """(pattern, replacement) pairs that rewrite a path naming a moved file or folder, in order:
    the tests' folders, then single files of src/ (by their path below src/), then folders."""
    rules = []
    boundary_end = r"(?![\w.-])"
    folder_end = r"(?=/|$|[^\w.-])"
    for old, new in FOLDER_RENAMES:
        if old.startswith("tests/"):
            rules.append((re.compile(r"(?<![\w.-])" + re.escape(old) + folder_end, re.M), new))
    for old, new in sorted(moves.items(), key=lambda item: -len(item[0])):
        if not old.startswith("src/") or any(old.startswith(f + "/") for f, _ in FOLDER_MOVES):
            continue
        rules.append((re.compile(r"(?<![\w.-])(?<!tests/)" + re.escape(old[4:]) + boundary_end), new[4:]))
    for old, new in FOLDER_RENAMES:
        if old.startswith("src/"):
            rules.append((re.compile(r"(?<![\w.-])(?<!tests/)" + re.escape(old[4:]) + folder_end, re.M),
                          new[4:]))
    return rules


def rewrite_paths(text, rules):
    """The text with its paths rewritten; a run of includes that was in order stays in order."""
    original = text
    for pattern, replacement in rules:
        text = pattern.sub(replacement, text)
    if text == original:
        return text
    old_lines, new_lines = original.split("\n"), text.split("\n")
    if len(old_lines) != len(new_lines):
        return text
    start = 0
    while start < len(new_lines):
        end = start
        while end < len(new_lines) and INCLUDE.match(new_lines[end]):
            end += 1
        if end - start > 1:
            old_run = [INCLUDE.match(line).group(2) for line in old_lines[start:end] if INCLUDE.match(line)]
            if len(old_run) == end - start and old_run == sorted(old_run):
                new_lines[start:end] = sorted(new_lines[start:end], key=lambda line: INCLUDE.match(line).group(2))
        start = end + 1
    return "\n".join(new_lines)


def map_path(path, moves):
    """Where a repository path (a file or a folder) lies after the moves."""
    if path in moves:
        return moves[path]
    for old, new in FOLDER_RENAMES:
        if path == old or path.startswith(old + "/"):
            return new + path[len(old):]
    return path


RELATIVE_CMAKE = re.compile(r'(?:(?<=\$\{CMAKE_CURRENT_SOURCE_DIR\}/)|(?<=[\s("]))(\.\.(?:/[\w.-]+)*)')


def fix_relative(text, old_file, new_file, moves, cmake):
    """The relative paths of a moved file (includes; in a CMakeLists, any '../' path) made
    relative to its new folder."""
    old_dir, new_dir = os.path.dirname(old_file), os.path.dirname(new_file)
    if old_dir == new_dir:
        return text

    def relocate(relative):
        target = map_path(os.path.normpath(os.path.join(old_dir, relative)), moves)
        return os.path.relpath(target, new_dir)

    def include(match):
        if not match.group(2).startswith("../"):
            return match.group(0)
        return match.group(1) + relocate(match.group(2)) + match.group(3)

    text = INCLUDE.sub(include, text)
    if cmake:
        text = RELATIVE_CMAKE.sub(lambda m: relocate(m.group(1)), text)
    return text


def git_move(root, old, new, use_git):
    os.makedirs(os.path.join(root, os.path.dirname(new)), exist_ok=True)
    if use_git:
        subprocess.run(["git", "mv", old, new], cwd=root, check=True)
    else:
        shutil.move(os.path.join(root, old), os.path.join(root, new))


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", newline="") as handle:
        return handle.read()


def write(root, path, text):
    with open(os.path.join(root, path), "w", encoding="utf-8", newline="") as handle:
        handle.write(text)


def rewrite_files(root):
    paths = []
    for path in tracked_files(root):
        if path == SELF:
            continue
        if path in REWRITE_FILES or (path.split("/")[0] in REWRITE_FOLDERS and path.endswith(TEXT_EXTENSIONS)):
            paths.append(path)
    return paths


def edit(root, path, change):
    """Applies change(text) -> text to a file that exists; True when it changed."""
    if not os.path.isfile(os.path.join(root, path)):
        return False
    text = read(root, path)
    new = change(text)
    if new != text:
        write(root, path, new)
        return True
    return False


def add_subdirectory_after(text, anchor, line):
    """Adds `line` after the line `anchor` of a CMakeLists (at the end when anchor is missing)."""
    if re.search(r"^" + re.escape(line) + r"\s*$", text, re.M):
        return text
    lines = text.split("\n")
    for index, existing in enumerate(lines):
        if existing.strip() == anchor:
            lines.insert(index + 1, line)
            return "\n".join(lines)
    return text.rstrip("\n") + "\n" + line + "\n"


def drop_line(text, line):
    return re.sub(r"^" + re.escape(line) + r"[ \t]*\n", "", text, flags=re.M)


def glue_cmake(root):
    """The CMakeLists that add the moved folders, at their new places."""
    # The race view is added after the world it stands on; the race's folder no longer holds it.
    edit(root, "src/race/CMakeLists.txt", lambda t: drop_line(t, "add_subdirectory(client)").replace(
        "# simulation that plug into it, and the 3D race client.",
        "# simulation that plug into it (the 3D race client is src/raceclient)."))
    edit(root, "src/CMakeLists.txt", lambda t: add_subdirectory_after(
        t, "add_subdirectory(world/roads)", "add_subdirectory(raceclient)"))
    # The tests: the devices', the signals' and the race client's at the top of tests/.
    edit(root, "tests/race/CMakeLists.txt", lambda t: drop_line(t, "add_subdirectory(client)"))
    for line in ("add_subdirectory(audio)", "add_subdirectory(video)", "add_subdirectory(gl)"):
        edit(root, "tests/platform/CMakeLists.txt", lambda t, line=line: drop_line(t, line))
    edit(root, "tests/platform/CMakeLists.txt", lambda t: t.rstrip("\n") + "\n")
    if os.path.isdir(os.path.join(root, "tests/devices")) and not os.path.isfile(
            os.path.join(root, "tests/devices/CMakeLists.txt")):
        write(root, "tests/devices/CMakeLists.txt",
              "# The devices: the sound output, the window and input, the GPU path.\n"
              "add_subdirectory(audio)\nadd_subdirectory(video)\nadd_subdirectory(gl)\n")
    block = re.compile(r"^# The framework's signals\.\n(vzv_add_test\(framework_signals_tests\n(?:.*\n)*?.*\)\n)\n?", re.M)
    framework = "tests/framework/CMakeLists.txt"
    if os.path.isfile(os.path.join(root, framework)):
        text = read(root, framework)
        match = block.search(text)
        if match:
            if not os.path.isfile(os.path.join(root, "tests/signals/CMakeLists.txt")):
                write(root, "tests/signals/CMakeLists.txt",
                      "# The framework's signals.\n" + match.group(1).replace("signals/", ""))
            write(root, framework, text[:match.start()] + text[match.end():])
    edit(root, "tests/CMakeLists.txt", lambda t: add_subdirectory_after(
        t, "add_subdirectory(platform)", "add_subdirectory(devices)"))
    edit(root, "tests/CMakeLists.txt", lambda t: add_subdirectory_after(
        t, "add_subdirectory(core)", "add_subdirectory(signals)"))
    edit(root, "tests/CMakeLists.txt", lambda t: add_subdirectory_after(
        t, "add_subdirectory(world)", "add_subdirectory(raceclient)"))

    # The race client's tests read the profiles worlds the race's tests make (tests/race).
    worlds = ("# The profiles worlds the race's tests make (tests/race/CMakeLists.txt).\n"
              "set(RACE_FIELD_DB ${PROJECT_BINARY_DIR}/tests/race/field_db)\n"
              "set(RACE_FULL_FIELD_DB ${PROJECT_BINARY_DIR}/tests/race/full_field_db)\n")
    edit(root, "tests/raceclient/CMakeLists.txt",
         lambda t: t if "set(RACE_FIELD_DB" in t else worlds + "\n" + t)
    # The race view's folders include each other one way, as the race's do.
    cycles = ("\n# The race view's folders include each other one way.\n"
              "find_package(Python3 REQUIRED COMPONENTS Interpreter)\n"
              "add_test(NAME RaceClientIncludeGraphHasNoCycle\n"
              "  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check-include-cycles.py --recursive "
              "${PROJECT_SOURCE_DIR}/src/raceclient)\n")
    edit(root, "tests/raceclient/CMakeLists.txt",
         lambda t: t if "RaceClientIncludeGraphHasNoCycle" in t else t.rstrip("\n") + "\n" + cycles)


def room_sources(root):
    """The race client's source list names each file by its room."""
    rooms = room_table(RACE_CLIENT_ROOMS)

    def change(text):
        def room(match):
            name = match.group(1)
            return f"{rooms[name]}/{name}" if name in rooms else name
        return re.sub(r"(?<![\w./-])([\w]+\.(?:cpp|h))(?![\w.])", room, text)
    edit(root, "src/raceclient/CMakeLists.txt", change)

    tactics = room_table(TACTICS_ROOMS)

    def change_tactics(text):
        def room(match):
            name = match.group(1)
            return f"{tactics[name]}/{name}" if name in tactics else name
        return re.sub(r"(?<![\w./-])([\w]+\.(?:cpp|h))(?![\w.])", room, text)
    edit(root, "src/race/tactics/CMakeLists.txt", change_tactics)


def main(arguments):
    dry_run = "--dry-run" in arguments
    arguments = [a for a in arguments if a != "--dry-run"]
    if len(arguments) > 1 or any(a.startswith("-") for a in arguments):
        sys.exit(__doc__)
    root = os.path.abspath(arguments[0] if arguments else ".")
    use_git = os.path.isdir(os.path.join(root, ".git")) or os.path.isfile(os.path.join(root, ".git"))

    files = tracked_files(root)
    moves, unplaced = plan_moves(files)
    if unplaced:
        print("These files have no place in the tables of tools/move-folders.py; give them a room:")
        for path in unplaced:
            print("  " + path)
        return 1
    clashes = [f"{old} -> {new}" for old, new in moves.items() if os.path.exists(os.path.join(root, new))]
    if clashes:
        print("These files would move onto a file that exists; merge them by hand first:")
        for clash in clashes:
            print("  " + clash)
        return 1
    if dry_run:
        for old, new in sorted(moves.items()):
            print(f"{old} -> {new}")
        return 0

    # The text of the moved files before they move: their relative paths are fixed from the
    # folders they leave.
    for old, new in sorted(moves.items()):
        git_move(root, old, new, use_git)
        cmake = new.endswith(("CMakeLists.txt", ".cmake"))
        if new.endswith((".h", ".hpp", ".inl", ".cpp", ".cc", ".c")) or cmake:
            edit(root, new, lambda t, old=old, new=new, cmake=cmake: fix_relative(t, old, new, moves, cmake))

    glue_cmake(root)
    room_sources(root)

    rules = path_rules({**moves, **{old: new for old, new in plan_all_known()}})
    changed = 0
    for path in rewrite_files(root):
        changed += edit(root, path, lambda t: rewrite_paths(t, rules))
    if use_git:
        subprocess.run(["git", "add", "-A", "--", "src", "tests"], cwd=root, check=True)
    print(f"{len(moves)} files moved, {changed} files rewritten")
    return 0


def plan_all_known():
    """Every file the tables place, so that a path is rewritten even when its file moved in an
    earlier run (a branch merged since still naming the old place)."""
    for room, names in RACE_CLIENT_ROOMS.items():
        for name in names.split():
            yield f"src/race/client/{name}", f"src/raceclient/{room}/{name}"
    for room, names in TACTICS_ROOMS.items():
        for name in names.split():
            yield f"src/race/tactics/{name}", f"src/race/tactics/{room}/{name}"


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
