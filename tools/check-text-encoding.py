#!/usr/bin/env python3
"""The program's texts are Windows-1252, one byte a character: a string or character literal of
the C++ sources holds ASCII only and writes any other character as its Windows-1252 byte in an
escape ("g\\xe9n\\xe9ral"). A literal typed in UTF-8 would reach the logs and the screens as two
bytes a character ("gÃ©nÃ©ral"). Comments may hold any UTF-8.

    check-text-encoding.py <folder>...

Prints each literal that breaks the rule with its file and line; exits 1 when there is one."""

import pathlib
import sys

SUFFIXES = {".cpp", ".h", ".hpp", ".cc", ".inl"}


def literals_with_other_bytes(text):
    """(line, literal) of each string or character literal holding a byte above 0x7F."""
    found = []
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            # A raw string: R"delimiter( ... )delimiter"
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            literal = text[i:end]
            if any(ord(ch) > 0x7F for ch in literal):
                found.append((line, literal))
            line += literal.count("\n")
            i = end
        elif c in "\"'":
            # A quote that is a digit separator (1'000'000) opens no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() and \
                    (i + 2 >= n or text[i + 2] != "'"):
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            literal = text[i:j + 1]
            if any(ord(ch) > 0x7F for ch in literal):
                found.append((line, literal))
            i = j + 1
        else:
            i += 1
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = 0
    for folder in argv[1:]:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            text = path.read_bytes().decode("utf-8", errors="surrogateescape")
            for line, literal in literals_with_other_bytes(text):
                shown = literal.encode("utf-8", errors="surrogateescape").decode("utf-8", errors="replace")
                print(f"{path}:{line}: a literal holds characters outside ASCII (write them as Windows-1252 escapes): {shown}")
                faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
