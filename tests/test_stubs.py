"""The type stubs: generated from the built modules, installed with them, and useful to a type checker."""

import importlib.util
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
STUBS = ROOT / "stubs"
MODULES = ("renderer_bindings", "zentrova", "renderer_draw")


def installed_stubs():
    spec = importlib.util.find_spec("renderer_bindings")
    site = Path(spec.origin).parent
    return [site / f"{module}-stubs" / "__init__.pyi" for module in MODULES]


def test_committed_stubs_match_the_built_modules(tmp_path):
    pytest.importorskip("pybind11_stubgen")
    subprocess.run([sys.executable, str(STUBS / "generate.py"), str(tmp_path)], check=True)
    for module in MODULES:
        generated = (tmp_path / f"{module}.pyi").read_text()
        committed = (STUBS / f"{module}.pyi").read_text()
        assert generated == committed, f"stubs/{module}.pyi is stale: run `python stubs/generate.py`"


def mypy(*args):
    pytest.importorskip("mypy")
    if not all(path.exists() for path in installed_stubs()):
        pytest.skip("the modules were not installed with their stubs (pip install .)")
    return subprocess.run([sys.executable, "-m", "mypy", "--no-incremental", *args], capture_output=True, text=True)


def test_examples_type_check_with_the_installed_stubs():
    result = mypy(str(ROOT / "examples"))
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize(
    "snippet, complaint",
    [
        ('rb.Window("a", 1)', "No overload variant"),
        ("rb.WindowConfig().width = 1.5", "Incompatible types in assignment"),
        ("rb.Window(64, 64, 2)", "No overload variant"),
        ('rb.Program("p", "v", "f").SetInt("u", "one")', "incompatible type"),
    ],
)
def test_wrong_calls_are_reported(tmp_path, snippet, complaint):
    script = tmp_path / "wrong.py"
    script.write_text(f"import renderer_bindings as rb\n{snippet}\n")
    result = mypy(str(script))
    assert result.returncode == 1 and complaint in result.stdout, result.stdout
