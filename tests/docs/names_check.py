#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every name the developer documents show in code font is still in the tree.

Read: all of docs/backends.md, and the README's layout table (the rows under "| folder | what |").
A name with a slash or a file ending is a path: it exists from the top of the tree, or, written
from its folder as the tables do (`qt/native_p.h`, `form.cpp`), some file in the tree ends with
it; a `*` matches as in a shell. Anything else is an expression of identifiers (`Form::show()`,
`~Label()`, `setCaption(text)`): each identifier in it, the argument list dropped, occurs as a
word in a *.h, *.cpp, *.cmake or CMakeLists.txt of the tree. Qt's and Win32's names are held to
the same rule: the documents name them where our code calls them.

usage: names_check.py SOURCE_DIR
       names_check.py --self-test SOURCE_DIR
"""
import fnmatch
import os
import re
import sys
import tempfile
from pathlib import Path

# Code font that names nothing of ours, each with its reason.
NOT_NAMES = {
    "X::Native": "a placeholder for any control's class",
    ".cpp": "a file ending, not a file",
}
FILE_ENDINGS = (".h", ".cpp", ".cmake", ".py", ".sh", ".md", ".in", ".txt", ".rc", ".bmp", ".scd", ".json")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def tree_files(root):
    """The tree's files as paths from its top, without build folders and hidden folders."""
    files = []
    for folder, subfolders, names in os.walk(root):
        top = folder == str(root)
        subfolders[:] = [d for d in subfolders
                         if not d.startswith(".") and not (top and d.startswith(("build", "dist")))]
        files += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return files


def source_words(root, files):
    words = set()
    for name in files:
        if name.endswith((".h", ".cpp", ".cmake")) or os.path.basename(name) == "CMakeLists.txt":
            words.update(IDENTIFIER.findall((root / name).read_text(errors="replace")))
    return words


def code_names(markdown, layout_table_only):
    if layout_table_only:
        table = re.search(r"^\| folder \| what \|\n((?:\|.*\n)+)", markdown, re.MULTILINE)
        markdown = table.group(1) if table else ""
    return re.findall(r"`([^`\n]+)`", markdown)


def is_path(name):
    return "/" in name or name.endswith(FILE_ENDINGS)


def missing(name, root, files, words):
    if name in NOT_NAMES:
        return False
    if is_path(name):
        path = name.rstrip("/")
        if "*" in path:
            return not any(fnmatch.fnmatch(f, path) for f in files)
        return not (root / path).exists() and not any(
            f.endswith("/" + path) or ("/" + path + "/") in ("/" + f) for f in files)
    identifiers = IDENTIFIER.findall(re.sub(r"\(.*\)$", "", name))
    return not identifiers or not all(word in words for word in identifiers)


def check(root, documents):
    """The names of the documents (path, layout table only) missing from the tree at root."""
    files = tree_files(root)
    words = source_words(root, files)
    found = []
    for document, layout_table_only in documents:
        for name in code_names(document.read_text(), layout_table_only):
            if missing(name, root, files, words) and (document.name, name) not in found:
                found.append((document.name, name))
    return found


def self_test(root):
    """A document with names that are there and names that are not: only the latter are found."""
    with tempfile.TemporaryDirectory() as folder:
        document = Path(folder) / "planted.md"
        document.write_text("`winlayer/form.h` `form.cpp` `winlayer/*/label.cpp` `Form::show()` `~Label()`"
                            " `X::Native` `winlayer/nosuchfile.cpp` `nosuchfolder/` `Form::noSuchMember`"
                            " `winlayer/*/nosuch.cpp` `noSuchFunction(a, b)`\n")
        found = [name for _, name in check(root, [(document, False)])]
        expected = ["winlayer/nosuchfile.cpp", "nosuchfolder/", "Form::noSuchMember", "winlayer/*/nosuch.cpp",
                    "noSuchFunction(a, b)"]
        if found != expected:
            print(f"self-test: found {found}, expected {expected}")
            return 1
    return 0


def main():
    if sys.argv[1] == "--self-test":
        return self_test(Path(sys.argv[2]))
    root = Path(sys.argv[1])
    found = check(root, [(root / "docs" / "backends.md", False), (root / "README.md", True)])
    for document, name in found:
        print(f"{document}: `{name}` is not in the tree")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
