#!/usr/bin/env python3
"""The architecture checks catch what they are for, on small fixtures of their own: a table of
libraries and towers with a library graph, a source tree with an include cycle, one with a
class defined in two libraries, one with a member in another class's file or a misnamed file of
a spread class, and one with a prefix
declared by two libraries. Each case
plants one fault and names the line the check must print (or none for a sound fixture)."""
import importlib.util
import os
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")


def load(name, file_name):
    found = importlib.util.spec_from_file_location(name, os.path.join(TOOLS, file_name))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


architecture = load("check_architecture", "check-architecture.py")
include_cycles = load("check_include_cycles", "check-include-cycles.py")
text_encoding = load("check_text_encoding", "check-text-encoding.py")

# A small project of both towers: the base, a rules library, the view, a device interface with
# its twins (a null twin in the interface's folder, a real one below it), the framework's signals
# (a base library the framework uses), the program and a test kit of the view; each library in
# the part of the table of its tower.
FIXTURE_TABLE = """
<!-- layers -->
The base.

| Rank | Library | Folder | Links |
|---:|---|---|---|
| 0 | platform | src/platform | |
| 1 | core | src/core | platform |
| 2 | framework_signals | src/signals | core |

The devices.

| Rank | Library | Folder | Links |
|---:|---|---|---|
| 1 | platform_video | src/devices/video | platform |
| 2 | platform_video_null | src/devices/video | platform_video |
| 2 | platform_video_real | src/devices/video/real | platform_video |

The rules.

| Rank | Library | Folder | Links |
|---:|---|---|---|
| 3 | race_server | src/race/server | core, framework_signals |

The view.

| Rank | Library | Folder | Links |
|---:|---|---|---|
| 4 | framework | src/framework | core, framework_signals, platform_video |
| 5 | gui | src/gui | framework |
| 6 | gui_testkit | src/gui/testkit | gui |

The top.

| Rank | Library | Folder | Links |
|---:|---|---|---|
| 6 | app | src/app | gui, race_server |
<!-- /layers -->

<!-- towers -->
| Tower | Folders |
|---|---|
| base | src/platform, src/core, src/signals |
| rules | src/race |
| view | src/framework, src/gui, src/raceclient |
| devices | src/devices |
| top | src/app |
<!-- /towers -->
"""

FIXTURE_LIBRARIES = ["platform", "core", "platform_video", "platform_video_null", "platform_video_real",
                     "framework_signals", "race_server", "framework", "gui", "app", "gui_testkit"]


def fixture_graph():
    """The graph CMake would write for the fixture table, with the program linking the real
    device: (dot text)."""
    table = {}
    for line in FIXTURE_TABLE.split("<!-- /layers -->")[0].splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 4 and cells[0].isdigit():
            table[cells[1]] = [link.strip() for link in cells[3].split(",") if link.strip()]
    names = FIXTURE_LIBRARIES + ["vazuvav"]
    lines = ["digraph \"Vazuvav\" {"]
    for number, name in enumerate(names):
        shape = "egg" if name == "vazuvav" else "octagon"
        lines.append(f'    "node{number}" [ label = "{name}", shape = {shape} ];')
    edges = [(source, target) for source, targets in table.items() for target in targets]
    edges += [("vazuvav", "app"), ("vazuvav", "platform_video_real")]
    for source, target in edges:
        lines.append(f'    "node{names.index(source)}" -> "node{names.index(target)}"  // {source} -> {target}')
    lines.append("}")
    return "\n".join(lines) + "\n"


class LinkChecksTest(unittest.TestCase):
    # plant (from, to) -> the error the check must print (an upward plant breaks the ranks
    # too); None: the graph is sound.
    CASES = [
        ("the fixture as it is", None, None),
        ("the rules on the framework's signals, a base library", ("race_server", "framework_signals"), None),
        ("a rules library linking the view", ("race_server", "gui"),
         "race_server (rules) links gui (view): the rules never know the view"),
        ("a rules library linking a device interface", ("race_server", "platform_video"),
         "race_server (rules) links the device interface platform_video: the rules never reach a device"),
        ("a rules library linking a device implementation", ("race_server", "platform_video_null"),
         "race_server links the device implementation platform_video_null: only executables choose a "
         "device's implementation"),
        ("the view linking the real device", ("framework", "platform_video_real"),
         "framework links the device implementation platform_video_real: only executables choose a "
         "device's implementation"),
        ("the program's library linking the null device", ("app", "platform_video_null"),
         "app links the device implementation platform_video_null: only executables choose a "
         "device's implementation"),
        ("the program's library linking a test kit", ("app", "gui_testkit"),
         "app links the test kit gui_testkit: only tests and tools link a test kit"),
    ]

    def test_planted_links(self):
        for name, plant, expected in self.CASES:
            with self.subTest(name):
                errors = check_fixture(FIXTURE_TABLE, plant)
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertIn(expected, errors)


class FolderChecksTest(unittest.TestCase):
    # name, (text of the fixture, its replacement), planted link -> the error the check must print.
    CASES = [
        ("a library of the view in the rules' folder",
         ("| framework | src/framework |", "| framework | src/race/view |"), None,
         "library framework of the view lies in src/race/view, outside its tower's folders (src/framework, "
         "src/gui, src/raceclient)"),
        ("a library outside every tower",
         ("| gui_testkit | src/gui/testkit |", "| gui_testkit | src/kits |"), None,
         "library gui_testkit lies in src/kits, outside every tower's folders"),
        ("a tower's folder below a top folder",
         ("| base | src/platform,", "| base | src/race/signals, src/platform,"), None,
         "folder src/race/signals of the base is not a top folder of src/: a top folder belongs to one tower"),
        ("a tower's folder inside another's",
         ("| base | src/platform,", "| base | src/race/signals, src/platform,"), None,
         "folder src/race/signals of the base lies in src/race of the rules: a folder belongs to one tower"),
    ]

    def test_planted_folders(self):
        for name, (old, new), plant, expected in self.CASES:
            with self.subTest(name):
                self.assertIn(old, FIXTURE_TABLE)
                self.assertIn(expected, check_fixture(FIXTURE_TABLE.replace(old, new), plant))


def check_fixture(table_text, plant):
    """The layer check's errors for a table over the fixture's graph, with a link planted or none."""
    with tempfile.TemporaryDirectory(prefix="ArchitectureChecks.") as scratch:
        table_file = os.path.join(scratch, "ARCHITECTURE.md")
        dot_file = os.path.join(scratch, "libraries.dot")
        with open(table_file, "w", encoding="utf-8") as table:
            table.write(table_text)
        with open(dot_file, "w", encoding="utf-8") as dot:
            dot.write(fixture_graph())
        return architecture.check_layers(table_file, dot_file, plant)


class IncludeCycleListTest(unittest.TestCase):
    # A source tree of two library folders; the ledger and its report include each other.
    SOURCES = {
        "src/books/Ledger.h": "#pragma once\n",
        "src/books/Ledger.cpp": '#include "books/Ledger.h"\n#include "books/Report.h"\n',
        "src/books/Report.h": '#pragma once\n#include "books/Ledger.h"\n',
        "src/tills/Till.h": '#pragma once\n#include "books/Ledger.h"\n',
    }
    TABLE = """<!-- layers -->
| 0 | books | src/books | |
| 1 | tills | src/tills | books |
<!-- /layers -->
"""
    # allowed cycles -> (exit status, a line the check must print)
    CASES = [
        ("no list", None, 1, "src/books: include cycle Ledger -> Report -> Ledger"),
        ("an empty list", "", 1, "(not in the allowed cycles: break it rather than allow it)"),
        ("the cycle allowed", "src/books: Report, Ledger\n", 0,
         "no include cycle in any library folder beyond the 1 allowed"),
        ("a cycle that is gone", "src/books: Ledger, Report\nsrc/tills: Till, Drawer  # fixed\n", 1,
         "the cycle src/tills: Drawer, Till is gone: take it out of the list"),
    ]

    def test_allowed_cycles(self):
        with tempfile.TemporaryDirectory(prefix="IncludeCycleList.") as scratch:
            for path, text in self.SOURCES.items():
                os.makedirs(os.path.dirname(os.path.join(scratch, path)), exist_ok=True)
                with open(os.path.join(scratch, path), "w", encoding="utf-8") as source:
                    source.write(text)
            table_file = os.path.join(scratch, "ARCHITECTURE.md")
            with open(table_file, "w", encoding="utf-8") as table:
                table.write(self.TABLE)
            for name, allowed, status, expected in self.CASES:
                with self.subTest(name):
                    arguments = ["--libraries", table_file, scratch]
                    if allowed is not None:
                        allow_file = os.path.join(scratch, "cycles.allow")
                        with open(allow_file, "w", encoding="utf-8") as allow:
                            allow.write(allowed)
                        arguments += ["--allow", allow_file]
                    output = os.path.join(scratch, "output.txt")
                    saved = sys.stdout
                    with open(output, "w", encoding="utf-8") as sys.stdout:
                        result = include_cycles.main(arguments)
                    sys.stdout = saved
                    printed = open(output, encoding="utf-8").read()
                    self.assertEqual(result, status, printed)
                    self.assertIn(expected, printed)


class ClassLibrariesTest(unittest.TestCase):
    """A class's member functions are found wherever a library folder defines them; namespaces,
    free functions taking the class and calls inside one-line bodies are not definitions."""
    TABLE = """<!-- layers -->
| 0 | books | src/books | |
| 1 | tills | src/tills | books |
| 1 | tills_print | src/tills/print | tills |
<!-- /layers -->
"""
    HEADERS = {
        "src/books/Ledger.h": "#pragma once\nclass Ledger\n{\npublic:\n    void Add(int);\n    void Print() const;\n};\n",
        "src/tills/Count.h": "#pragma once\nnamespace Count {\nint Total();\n}\n",
    }
    BOOKS = "void Ledger::Add(int _iValue)\n{\n}\n"
    # (name, sources beside the headers and the ledger's own file, the line the check must print or None)
    CASES = [
        ("one library", {"src/books/LedgerPrint.cpp": "void Ledger::Print() const {}\n"}, None),
        ("free functions and calls of another library", {
            "src/tills/LedgerPrint.cpp": "void Tills_fnPrint(const Ledger& _roLedger) { Ledger::Check(); }\n",
            "src/tills/Count.cpp": "int Count::Total()\n{\n    return 0;\n}\n",
            "tests/books/LedgerTest.cpp": "void Ledger::Print() const {}\n"}, None),
        ("a member in another library", {"src/tills/print/LedgerPrint.cpp": "#include <string>\nvoid Ledger::Print() const\n{\n}\n"},
         "class Ledger has members defined in 2 libraries: books (src/books/Ledger.cpp:1), tills_print "
         "(src/tills/print/LedgerPrint.cpp:2): a class lives in one library; the other side takes it through "
         "free functions of its own"),
        ("an inline member in a header of another library",
         {"src/tills/LedgerView.h": "#pragma once\n#include \"books/Ledger.h\"\n\ninline void Ledger::Print() const\n{\n}\n"},
         "class Ledger has members defined in 2 libraries: books (src/books/Ledger.cpp:1), tills "
         "(src/tills/LedgerView.h:4): a class lives in one library; the other side takes it through "
         "free functions of its own"),
    ]

    def test_planted_members(self):
        for name, sources, expected in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="ClassLibraries.") as scratch:
                files = dict(self.HEADERS, **{"src/books/Ledger.cpp": self.BOOKS}, **sources)
                for path, text in files.items():
                    os.makedirs(os.path.dirname(os.path.join(scratch, path)), exist_ok=True)
                    with open(os.path.join(scratch, path), "w", encoding="utf-8") as source:
                        source.write(text)
                table_file = os.path.join(scratch, "ARCHITECTURE.md")
                with open(table_file, "w", encoding="utf-8") as table:
                    table.write(self.TABLE)
                errors = architecture.check_class_libraries(scratch, table_file)
                self.assertEqual(errors, [] if expected is None else [expected])


class ClassFilesTest(unittest.TestCase):
    """A member of a class that has files of its own, defined in the file of another class, is
    refused, and so is a file of a class spread over several that is named after no class of it;
    a class living beside the one its file is named after, concern files named after their class
    (with or without its prefix, underscores aside) and a pair the table of class files lists are
    not, and a row of that table no longer needed is named."""
    TABLE = """<!-- layers -->
| 0 | books | src/books | |
<!-- /layers -->
<!-- class files -->
| Class | File | Why |
|---|---|---|
%s<!-- /class files -->
"""
    SOURCES = {
        "src/books/Ledger.h": "#pragma once\nclass Books_CLedger\n{\n    void Add();\n    void Print();\n};\n"
                              "struct Books_SLine\n{\n    void Clear();\n};\n",
        "src/books/Page.h": "#pragma once\nclass Books_CPage\n{\n    void Turn();\n    void Fold();\n};\n",
        "src/books/Shelf.h": "#pragma once\nclass GFShelf\n{\n    void Stack();\n    void Sort();\n};\n",
        "src/books/Ledger.cpp": "void Books_CLedger::Add()\n{\n}\n\nvoid Books_SLine::Clear()\n{\n}\n",
        "src/books/Page.cpp": "void Books_CPage::Turn()\n{\n}\n",
    }
    # (name, sources added or replaced, rows of the table, the lines the check must print)
    CASES = [
        ("each class in its files, a helper beside its class", {"src/books/LedgerPrint.cpp": "void Books_CLedger::Print()\n{\n}\n",
                                                                "src/books/PageFolds.cpp": "void Books_CPage::Fold()\n{\n}\n"}, "", []),
        ("a member in another class's file", {"src/books/Ledger.cpp": "void Books_CLedger::Add()\n{\n}\n\n"
                                                                     "void Books_CPage::Fold()\n{\n}\n"}, "",
         ["src/books/Ledger.cpp (the file of Books_CLedger) defines members of Books_CPage (lines 5), whose own files are "
          "src/books/Page.cpp: a class's members live in its own files"]),
        ("a pair the table lists", {"src/books/Ledger.cpp": "void Books_CLedger::Add()\n{\n}\n\nvoid Books_CPage::Fold()\n{\n}\n"},
         "| Books_CPage | src/books/Ledger.cpp | the fixture's |\n", []),
        ("a row no longer needed", {}, "| Books_CPage | src/books/Ledger.cpp | the fixture's |\n",
         ["the table of class files lists Books_CPage in src/books/Ledger.cpp, which no longer defines a member of it there"]),
        ("a spread class's member in a file named after none of its classes",
         {"src/books/Notes.cpp": "#include \"books/Ledger.h\"\n\nvoid Books_CLedger::Print()\n{\n}\n"}, "",
         ["src/books/Notes.cpp defines members of Books_CLedger (lines 3), whose members are spread over 2 files: each of "
          "them is named Ledger*.cpp or BooksLedger*.cpp"]),
        ("concern files with the prefix, underscores and the framework's prefix",
         {"src/books/Books_LedgerPrint.cpp": "void Books_CLedger::Print()\n{\n}\n",
          "src/books/Shelf.cpp": "void GFShelf::Stack()\n{\n}\n", "src/books/GFShelf_Sort.cpp": "void GFShelf::Sort()\n{\n}\n"}, "",
         []),
        ("the framework's class in a file named after none",
         {"src/books/Shelf.cpp": "void GFShelf::Stack()\n{\n}\n", "src/books/Sorting.cpp": "void GFShelf::Sort()\n{\n}\n"}, "",
         ["src/books/Sorting.cpp defines members of GFShelf (lines 1), whose members are spread over 2 files: each of them "
          "is named Shelf*.cpp or GFShelf*.cpp"]),
        ("a spread class's file the table lists", {"src/books/Notes.cpp": "void Books_CLedger::Print()\n{\n}\n"},
         "| Books_CLedger | src/books/Notes.cpp | the fixture's |\n", []),
    ]

    def test_planted_members(self):
        for name, sources, rows, expected in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="ClassFiles.") as scratch:
                for path, text in dict(self.SOURCES, **sources).items():
                    os.makedirs(os.path.dirname(os.path.join(scratch, path)), exist_ok=True)
                    with open(os.path.join(scratch, path), "w", encoding="utf-8") as source:
                        source.write(text)
                table_file = os.path.join(scratch, "ARCHITECTURE.md")
                with open(table_file, "w", encoding="utf-8") as table:
                    table.write(self.TABLE % rows)
                self.assertEqual(architecture.check_class_files(scratch, table_file), expected)


class PrefixesTest(unittest.TestCase):
    """A prefix declared by two libraries is refused unless a row of the table of prefixes holds
    both; forward declarations, calls, comments and a name repeated above are not declarations,
    and a row no longer needed is named."""
    TABLE = """<!-- layers -->
| 0 | books | src/books | |
| 1 | tills | src/tills | books |
| 2 | shop | src/shop | tills |
<!-- /layers -->
<!-- prefixes -->
| Prefix | Libraries | Module |
|---|---|---|
%s<!-- /prefixes -->
"""
    BOOKS = {"src/books/Ledger.h": "#pragma once\nclass Books_CLedger\n{\n};\nusing Books_HPage = struct Books_SPage*;\n"
                                   "int Books_fnCount(const Books_CLedger& _roLedger);\n"}
    # (name, sources beside the books' header, rows of the table, the line the check must print or None)
    CASES = [
        ("uses, forward declarations, comments and a repeated alias", {
            "src/tills/Till.h": "#pragma once\nclass Books_CLedger;\nusing Books_HPage = struct Books_SPage*;\n"
                                "// struct Books_SNote {};\nclass Tills_CTill\n{\n    Books_CLedger* m_poLedger;\n};\n",
            "src/tills/Till.cpp": "int Tills_fnSum()\n{\n    return Books_fnCount(Books_CLedger());\n}\n"}, "", None),
        ("a type with another library's prefix", {"src/tills/Till.h": "#pragma once\nstruct Books_SReceipt\n{\n};\n"}, "",
         "prefix Books is declared by 2 libraries: books (Books_CLedger, src/books/Ledger.h:2), tills (Books_SReceipt, "
         "src/tills/Till.h:2): a prefix names one library; give one side a prefix of its own, or list the module in the "
         "table of prefixes"),
        ("a function with another library's prefix", {"src/shop/Shop.cpp": "\nstatic int Books_fnPrice(int _iItem)\n{\n    return _iItem;\n}\n"},
         "| Books | books, tills | the books |\n",
         "prefix Books is declared by shop, outside its module in the table of prefixes: books (Books_CLedger, "
         "src/books/Ledger.h:2), shop (Books_fnPrice, src/shop/Shop.cpp:2)"),
        ("a module the table holds", {"src/tills/Till.h": "#pragma once\nnamespace Books_Tills {\nint fnSum();\n}\n"},
         "| Books | books, tills | the books |\n", None),
        ("a row no longer needed", {}, "| Books | books, tills | the books |\n",
         "the table of prefixes lists Books, which no two libraries declare names with any more"),
    ]

    def test_planted_prefixes(self):
        for name, sources, rows, expected in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="Prefixes.") as scratch:
                for path, text in dict(self.BOOKS, **sources).items():
                    os.makedirs(os.path.dirname(os.path.join(scratch, path)), exist_ok=True)
                    with open(os.path.join(scratch, path), "w", encoding="utf-8") as source:
                        source.write(text)
                table_file = os.path.join(scratch, "ARCHITECTURE.md")
                with open(table_file, "w", encoding="utf-8") as table:
                    table.write(self.TABLE % rows)
                errors = architecture.check_prefixes(scratch, table_file)
                self.assertEqual(errors, [] if expected is None else [expected])


class TextEncodingTest(unittest.TestCase):
    """Literals typed in UTF-8 are found in every kind of literal; escapes, comments and digit
    separators are not faults."""

    CASES = [
        # (source, line of the fault or None)
        ('const char* s = "ASCII only, g\\xe9n\\xe9ral";\n', None),
        ('// A comment may say g\u00e9n\u00e9ral.\nint i = 1\'000;\n', None),
        ('/* g\u00e9n\u00e9ral\n over lines */ const char* s = "ok";\n', None),
        ('int i = 0;\nconst char* s = "maillot g\u00e9n\u00e9ral";\n', 2),
        ("int i = 1'000;\nchar c = '\u00b0';\n", 2),
        # A raw string over two lines: the fault is counted on the line it stands on.
        ('const char* s = R"(line\n)";\nconst char* t = R"x(\u00c9t\u00e9)x";\n', 3),
        ('const char* s = "escaped \\" quote";\n// "\u00e9" in a comment\nconst char* t = "\u00e9";\n', 3),
    ]

    def test_literals(self):
        for source, line in self.CASES:
            with self.subTest(source=source):
                found = text_encoding.literals_with_other_bytes(source)
                self.assertEqual([fault[0] for fault in found], [] if line is None else [line])


class FolderGraphTest(unittest.TestCase):
    """The top folders include each other one way; a cycle names the include behind each arrow."""
    SOURCES = {
        "src/books/Ledger.h": '#pragma once\n#include <string>\n',
        "src/tills/Till.cpp": '#include "books/Ledger.h"\n#include "tills/Drawer.h"\n',
        "src/tills/Drawer.h": "#pragma once\n",
        "src/shop/Shop.cpp": '#include "tills/Till.h"\n#include "books/Ledger.h"\n',
    }
    # (name, a file planted over the sources, the line the check must print or None)
    CASES = [
        ("one way", {}, None),
        ("a folder includes one above it", {"src/books/Ledger.cpp": '#include "books/Ledger.h"\n\n#include "shop/Shop.h"\n'},
         "the top folders books, shop, tills include each other: books -> shop (src/books/Ledger.cpp:3); "
         "shop -> books (src/shop/Shop.cpp:2); shop -> tills (src/shop/Shop.cpp:1); tills -> books (src/tills/Till.cpp:1)"),
    ]

    def test_planted_includes(self):
        for name, planted, expected in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="FolderGraph.") as scratch:
                for path, text in dict(self.SOURCES, **planted).items():
                    os.makedirs(os.path.dirname(os.path.join(scratch, path)), exist_ok=True)
                    with open(os.path.join(scratch, path), "w", encoding="utf-8") as source:
                        source.write(text)
                errors = architecture.check_folders_graph(scratch)
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertEqual(len(errors), 1, errors)
                    self.assertIn(expected, errors[0])


if __name__ == "__main__":
    unittest.main()
