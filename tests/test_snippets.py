"""Every Python block of the README and the guide runs as written: the blocks of one page run in order in one
fresh interpreter, sharing names, in an empty working folder, with headless windows."""

import re
from pathlib import Path

import numpy as np
import pytest

from conftest import run_python

ROOT = Path(__file__).resolve().parent.parent
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs" / "guide").glob("*.md"))]

# A block that cannot run headless in the test suite says why on the line before it.
NOT_RUN = re.compile(r"^<!-- snippet: not run: (?P<why>.+?) -->$")
# Few blocks may be left out, each for a reason of at least a few words.
MOST_NOT_RUN = 2
FENCE = re.compile(r"^```(?P<language>\w*)\n(?P<code>.*?)^```$", re.M | re.S)
# Pages whose blocks take many seconds (a Dask cluster is started).
SLOW_PAGES = {"batches-and-farms.md"}


def python_blocks(page):
    """[(first line number, code, reason it is not run or None)] of the page's ```python blocks."""
    text = page.read_text()
    blocks = []
    for match in FENCE.finditer(text):
        if match["language"] != "python":
            continue
        line = text.count("\n", 0, match.start()) + 1
        before = text[: match.start()].rstrip("\n").rsplit("\n", 1)[-1]
        marker = NOT_RUN.match(before)
        blocks.append((line + 1, match["code"], marker["why"] if marker else None))
    return blocks


# Runs each block as its own compiled unit, named after the page and line, so a failure points at the block.
DRIVER = """
import sys
blocks = {blocks!r}
namespace = {{"__name__": "__main__"}}
if __name__ == "__main__":
    for name, code in blocks:
        exec(compile(code, name, "exec"), namespace)
    print("all blocks ran")
"""


def page_id(page):
    return page.name if page.parent.name == "guide" else page.relative_to(ROOT).as_posix()


def page_params():
    return [
        pytest.param(page, id=page_id(page), marks=[pytest.mark.slow] if page.name in SLOW_PAGES else [])
        for page in PAGES
        if python_blocks(page)
    ]


def test_the_guide_has_pages_and_blocks():
    assert len(PAGES) >= 8
    assert sum(len(python_blocks(page)) for page in PAGES) >= 15


def test_blocks_left_out_are_few_and_say_why():
    left_out = [(page.name, line, why) for page in PAGES for line, _, why in python_blocks(page) if why]
    assert len(left_out) <= MOST_NOT_RUN, left_out
    assert all(len(why.split()) >= 4 for _, _, why in left_out), left_out


@pytest.mark.parametrize("page", page_params())
def test_every_block_of_the_page_runs(page, tmp_path):
    blocks = [(f"{page_id(page)}:{line}", code) for line, code, why in python_blocks(page) if why is None]
    script = tmp_path / "page_blocks.py"
    script.write_text(DRIVER.format(blocks=blocks))
    work = tmp_path / "work"
    work.mkdir()
    # No display: every block must run headless, as on a server or in CI.
    result = run_python(script, cwd=work, env={"DISPLAY": None, "WAYLAND_DISPLAY": None}, timeout=600)
    assert result.returncode == 0 and "all blocks ran" in result.stdout, result.stdout + result.stderr
    if page.name == "README.md":
        check_first_frame(work / "first_frame.png")


def check_first_frame(drawn):
    """The README shows the picture its first frame draws."""
    from PIL import Image

    shown = np.asarray(Image.open(ROOT / "docs" / "images" / "first_frame.png").convert("RGBA")).astype(int)
    made = np.asarray(Image.open(drawn).convert("RGBA")).astype(int)
    assert made.shape == shown.shape
    # Edge pixels may differ by a rasteriser's rounding; the rest must be the same picture.
    assert (np.abs(made - shown).max(axis=-1) > 2).mean() < 0.01
