"""Malformed PNG and JPEG files (tests/data/malformed, made by tests/data/make_malformed_images.py):
each one is refused with a RuntimeError that names the file and the cause, and none crashes the
interpreter. The files are decoded in a child process, so a crash fails the files, not the run."""

import json
import textwrap
from pathlib import Path

import pytest

from conftest import QUIET, run_python

DATA = Path(__file__).parent / "data"
MALFORMED = sorted((DATA / "malformed").iterdir())
VALID = sorted((DATA / "valid").iterdir())

# Damage that leaves the pixels readable may decode: a flipped bit in a JPEG
# table or in entropy-coded data, anything after the PNG image data (the end
# chunk is never read), an ancillary chunk the PNG reader skips, palette
# indices past the palette (read as black).
MAY_DECODE = {
    path.name
    for path in MALFORMED
    if "bitflip" in path.name
    or "IEND" in path.name
    or path.name in {"iccp-bomb.png", "trns-too-long.png", "palette-index-beyond-PLTE.png"}
}
SOURCE_EXTENTS = {(8, 6), (5, 7), (4, 1), (24, 16)}

CAUSES = ("cannot decode", "too large", "declares an empty size", "the file is empty", "neither a PNG nor a JPEG")

DECODE_EACH = textwrap.dedent(
    """
    import json, sys
    import renderer_bindings as rb
    for path in sys.argv[1:]:
        print(json.dumps({"file": path}), flush=True)
        try:
            data = rb.TextureData(path)
            result = {"decoded": [data.width, data.height, data.channels], "sum": int(data.numpy().sum())}
        except Exception as error:
            result = {"error": type(error).__name__, "message": str(error)}
        print(json.dumps(result), flush=True)
    """
)


@pytest.fixture(scope="module")
def outcomes():
    """Outcome of each file; a file during which the child died has none."""
    paths = [str(p) for p in MALFORMED + VALID]
    child = run_python(DECODE_EACH, *paths, env=QUIET, timeout=300)
    lines = [json.loads(line) for line in child.stdout.splitlines()]
    results = {}
    for started, finished in zip(lines[::2], lines[1::2]):
        results[Path(started["file"]).name] = finished
    if child.returncode != 0:
        results["<child>"] = {"returncode": child.returncode, "stderr": child.stderr[-2000:]}
    return results


def test_the_child_finished(outcomes):
    assert "<child>" not in outcomes, outcomes.get("<child>")


@pytest.mark.parametrize("path", MALFORMED, ids=lambda p: p.name)
def test_malformed_file_raises_a_clear_runtime_error(outcomes, path):
    outcome = outcomes.get(path.name)
    assert outcome is not None, f"the decoder crashed on {path.name}"
    if "decoded" in outcome and path.name in MAY_DECODE:
        width, height, channels = outcome["decoded"]
        assert (width, height) in SOURCE_EXTENTS and channels in (3, 4)
        return
    assert outcome.get("error") == "RuntimeError", outcome
    assert path.name in outcome["message"]
    assert any(cause in outcome["message"] for cause in CAUSES), outcome["message"]


@pytest.mark.parametrize("path", VALID, ids=lambda p: p.name)
def test_source_images_of_the_corpus_decode(outcomes, path):
    outcome = outcomes.get(path.name)
    assert outcome is not None and "decoded" in outcome, outcome
