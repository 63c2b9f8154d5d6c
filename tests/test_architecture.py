"""docs/architecture.md stays true to the code: every class, function or file it names exists, and its folder map
names every source folder."""

import re
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOC = (ROOT / "docs" / "architecture.md").read_text()
SOURCES = [
    path
    for folder in (
        "include",
        "src",
        "bindings",
        "python",
        "stubs",
        "tests",
        "examples",
        "bench",
        "cmake",
    )
    for path in (ROOT / folder).rglob("*")
    if path.suffix in {".hpp", ".cpp", ".py", ".pyi", ".cmake", ".txt"}
] + [ROOT / "CMakeLists.txt", ROOT / "Makefile"]
CODE = "\n".join(path.read_text(errors="replace") for path in SOURCES)
WORDS = set(re.findall(r"\w+", CODE))


def test_named_identifiers_exist():
    named = set(re.findall(r"`([A-Z][A-Za-z0-9_]*[a-z][A-Za-z0-9_]*)`", DOC))
    assert sorted(named - WORDS) == []


def test_named_files_exist():
    folders = "src|include|bindings|tests|bench|scripts|stubs|docs|python|examples"
    named = set(re.findall(rf"`((?:{folders})/[\w./-]+\.\w+)`", DOC))
    assert sorted(path for path in named if not (ROOT / path).exists()) == []


# The roots whose folders hold the project's sources, and what counts as a source file there.
SOURCE_ROOTS = ("include", "src", "bindings", "python", "tests", "bench", "examples", "fuzz", "scripts")
SOURCE_SUFFIXES = {".hpp", ".cpp", ".h", ".c", ".py", ".pyi", ".sh", ".cmake"}


def source_folders():
    """Every folder under the source roots that directly holds a source file, relative to the root."""
    files = (path for root in SOURCE_ROOTS for path in (ROOT / root).rglob("*") if path.is_file())
    return {
        path.parent.relative_to(ROOT).as_posix()
        for path in files
        if (path.suffix in SOURCE_SUFFIXES or path.name == "CMakeLists.txt") and "__pycache__" not in path.parts
    }


def folder_map():
    """The section of the document headed "Folder map", up to the next heading of its level."""
    found = re.search(r"^## Folder map\n(.*?)(?=^## )", DOC, re.MULTILINE | re.DOTALL)
    assert found, "docs/architecture.md has no '## Folder map' section"
    return found[1]


def test_the_folder_map_names_every_source_folder():
    mapped = set(re.findall(r"`([\w./-]+)/`", folder_map()))
    assert sorted(source_folders() - mapped) == []


def test_the_folder_map_names_only_folders_that_exist():
    mapped = set(re.findall(r"^\| `([\w./-]+)/` \|", folder_map(), re.MULTILINE))
    assert sorted(folder for folder in mapped if not (ROOT / folder).is_dir()) == []
