"""The API fuzz harness (tests/support/api_fuzz.py) on a fixed seed and a small budget, and the crashes it
found, kept as cases. Both run in child processes: a crash fails a test and names the call."""

import json
import os
import signal
import textwrap
from pathlib import Path

import pytest

import renderer_draw as rd
from child_programs import EVALUATE_EACH
from conftest import QUIET, env_where_allocations_may_fail, run_python

HERE = Path(__file__).resolve().parent
SUPPORT = HERE / "support"
SEED = 20240601
# The long run: RENDERER_FUZZ_EXAMPLES=20000 (about 130,000 calls, forked children included) runs
#   RENDERER_FUZZ_EXAMPLES=20000 xvfb-run -a .venv/bin/python -m pytest tests/test_fuzz_api.py -m slow -q
EXAMPLES = int(os.environ.get("RENDERER_FUZZ_EXAMPLES", "1200"))
QUICK_EXAMPLES = 150


def fuzz(tmp_path, examples, seed):
    log = tmp_path / "calls.log"
    child = run_python(
        SUPPORT / "api_fuzz.py",
        "--examples",
        examples,
        "--seed",
        seed,
        "--log",
        log,
        env={**env_where_allocations_may_fail(), **QUIET},
        cwd=HERE.parent,
        timeout=max(600, examples),
    )
    if child.returncode != 0:
        calls = log.read_text(errors="replace").splitlines() if log.exists() else []
        how = (
            f"killed by {signal.Signals(-child.returncode).name}"
            if child.returncode < 0
            else f"exit status {child.returncode}"
        )
        pytest.fail(f"fuzz child {how} during: {calls[-1] if calls else '(no call)'}\n{child.stderr[-3000:]}")
    summary = json.loads(child.stdout.splitlines()[-1])
    assert summary["calls"] > examples
    # renderer_draw names what it expected where a conversion fails (its surface is ours to word).
    draw_names = set(vars(rd))
    unnamed = [
        label
        for label in summary["unnamed_casts"]
        if label.startswith("renderer_draw.") or label.split(".")[0] in draw_names
    ]
    assert not unnamed, f"pybind11's unnamed conversion failure from {unnamed}"
    return summary


@pytest.mark.slow
def test_fuzzed_calls_only_return_or_raise(egl_window, tmp_path):
    print(fuzz(tmp_path, EXAMPLES, SEED))


def test_a_short_fuzz_run_only_returns_or_raises(egl_window, tmp_path):
    summary = fuzz(tmp_path, QUICK_EXAMPLES, SEED + 1)
    assert summary["targets"] > 300  # every module's callables, renderer_draw's objects and the fork probes


# Each case once crashed the interpreter or exited it: now an exception.
FOUND = {
    "bare __new__ then repr": (
        "rb.BufferLayout.__new__(rb.BufferLayout)",
        "TypeError",
        "BufferLayout cannot be made by __new__ alone: call BufferLayout(...) instead",
    ),
    "bare __new__ then a field": (
        "rb.WindowConfig.__new__(rb.WindowConfig).title",
        "TypeError",
        "WindowConfig cannot be made by __new__ alone",
    ),
    # pybind11's own message for these: test_pybind11_contract.py.
    "None as self of a method": ("rb.VertexArray.Bind(None)", "TypeError", None),
    "None as self of a getter": ("rb.Program.opengl_id.fget(None)", "TypeError", None),
    "None as self of a setter": ("rb.Texture.min_filter.fset(None, rb.TextureFilter.NEAREST)", "TypeError", None),
    "None as self of __len__": ("rb.BufferLayout.__len__(None)", "TypeError", None),
    "a window wider than X11 allows": (
        "rb.Window(100000, 100000, rb.WindowBackend.TYPE_EGL)",
        "ValueError",
        "cannot create a window of 100000 x 100000 pixels: the limit is 16384 x 16384",
    ),
    "a window just past the limit": (
        "rb.Window(1, 16385, rb.WindowBackend.TYPE_GLFW)",
        "ValueError",
        "the limit is 16384 x 16384",
    ),
}


@pytest.fixture(scope="module")
def found_outcomes():
    expressions = [expression for expression, _, _ in FOUND.values()]
    child = run_python(EVALUATE_EACH, *expressions, env=QUIET)
    lines = [json.loads(line) for line in child.stdout.splitlines()]
    return dict(zip(FOUND, lines)), child


@pytest.mark.parametrize("case", FOUND)
def test_found_crash_now_raises(found_outcomes, case):
    outcomes, child = found_outcomes
    assert case in outcomes, f"the child died before this case: {child.returncode}\n{child.stderr[-2000:]}"
    _, kind, message = FOUND[case]
    assert outcomes[case]["raised"] == kind
    assert message is None or message in outcomes[case]["message"]


def test_python_subclasses_still_work():
    child = run_python(
        """
        import renderer_bindings as rb
        class Config(rb.WindowConfig):
            pass
        class Forgetful(rb.ProjectionData):
            def __init__(self):
                pass
        assert Config().width == rb.WindowConfig().width
        try:
            Forgetful()
        except TypeError:
            pass
        else:
            raise AssertionError("a subclass that skips the base __init__ was made")
        import pickle
        assert pickle.loads(pickle.dumps(rb.Keys.KEY_A)) == rb.Keys.KEY_A
        """
    )
    assert child.returncode == 0, child.stderr


def test_every_hostile_path_through_every_loader():
    """The harness's hostile paths, each given to every call that opens a file: refused at once, or decoded."""
    code = textwrap.dedent(
        """
        import sys
        sys.path.insert(0, sys.argv[1])
        import api_fuzz
        import renderer_bindings as rb
        api_fuzz.make_hostile_paths()
        window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
        loaders = [rb.TextureData, rb.Texture, lambda path: rb.TextureManager().LoadTexture("t", path)]
        for path in api_fuzz.HOSTILE_PATHS:
            for load in loaders:
                try:
                    load(path)
                    print("decoded", repr(path))
                except (RuntimeError, TypeError, ValueError) as error:
                    print(type(error).__name__, repr(path), str(error)[:60])
        print("done")
        """
    )
    child = run_python(code, SUPPORT, env=QUIET, cwd=HERE.parent)
    assert child.returncode == 0, child.stderr[-3000:]
    lines = child.stdout.splitlines()
    assert lines[-1] == "done"
    # The one real image, under a name that is not UTF-8, given as bytes and as bytearray, to each loader.
    decoded = [line for line in lines if line.startswith("decoded")]
    assert len(decoded) == 6 and all("\\xff\\xfe.png" in line for line in decoded), decoded
