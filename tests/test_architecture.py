"""docs/architecture.md stays true to the code: every class, function or file it names exists."""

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
