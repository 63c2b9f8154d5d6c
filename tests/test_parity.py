"""The parity tasks of bench/parity: each task written with our modules and with moderngl, the line counts the
runner reports, and the pictures of every task, which must be bit-identical."""

import importlib.util
import textwrap
from pathlib import Path

import pytest

PARITY = Path(__file__).resolve().parent.parent / "bench" / "parity"


def load_runner():
    spec = importlib.util.spec_from_file_location("parity_run", PARITY / "run.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


runner = load_runner()


@pytest.mark.parametrize(
    "source, lines",
    [
        ("x = 1\n\n# a comment\ny = 2  # trailing\n", 2),
        ('"""A docstring\nover two lines."""\n\nimport sys\n', 1),
        ('SHADER = """#version 330\nvoid main() {}\n"""\n', 3),
        ("def f():\n    '''doc'''\n    return (1,\n            2)\n", 3),
    ],
)
def test_lines_are_counted_without_blanks_comments_or_docstrings(tmp_path, source, lines):
    script = tmp_path / "script.py"
    script.write_text(textwrap.dedent(source))
    assert runner.code_lines(script) == lines


@pytest.mark.parametrize("task", runner.TASKS)
def test_every_task_has_both_sides_and_ours_uses_no_other_gl_library(task):
    ours = (PARITY / f"{task}_ours.py").read_text()
    assert (PARITY / f"{task}_moderngl.py").exists()
    for other in ("import ctypes", "from ctypes", "import OpenGL", "from OpenGL"):
        assert other not in ours


@pytest.mark.parametrize("task", runner.TASKS)
def test_pictures_are_bit_identical_with_moderngls(tmp_path, task):
    pytest.importorskip("moderngl")
    row = runner.compare(task, tmp_path)
    if "EGL" in row["result"] and row["result"].startswith("not rendered"):
        pytest.skip(row["result"])
    assert row["result"] == "bit-identical", row
