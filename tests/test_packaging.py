"""What an installation gives: the one version number, and headless use that loads no windowing library."""

import importlib.metadata
import pathlib
import tomllib

import pytest

from conftest import run_isolated

ROOT = pathlib.Path(__file__).resolve().parent.parent


@pytest.mark.smoke
def test_installed_version_is_the_one_in_pyproject():
    import renderer_bindings

    with open(ROOT / "pyproject.toml", "rb") as file:
        defined = tomllib.load(file)["project"]["version"]
    build = pathlib.Path(renderer_bindings.__file__).parent
    if (build / "build.ninja").exists():
        # A build folder on PYTHONPATH (make sanitize): no installed metadata describes it, its build rules
        # carry the version the libraries were compiled with.
        assert f'RENDERER_VERSION=\\"{defined}\\"' in (build / "build.ninja").read_text()
    else:
        assert importlib.metadata.version("renderer_bindings") == defined


@pytest.mark.smoke
def test_import_and_headless_frames_load_no_windowing_library():
    loaded = run_isolated(
        """
        import numpy as np
        import renderer_bindings as rb
        import zentrova

        window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        window.Begin()
        rb.Texture(rb.TextureData(np.zeros((2, 2, 4), np.uint8)))
        window.End()
        names = {line.split()[-1].rsplit("/", 1)[-1] for line in open("/proc/self/maps") if "/" in line}
        print(" ".join(sorted(n for n in names if n.startswith(("libX11.", "libglfw", "libKorvaneGlfw")))))
        """
    )
    assert loaded.split() == []


def test_the_readme_dockerfile_installs_exactly_the_packages_wheel_check_proves():
    import re

    root = pathlib.Path(__file__).resolve().parent.parent
    readme = (root / "README.md").read_text()
    dockerfile = readme.split("```dockerfile", 1)[1].split("```", 1)[0]
    installed = set(re.search(r"apt-get install -y --no-install-recommends ([^\\&]+)", dockerfile).group(1).split())
    script = (root / "scripts" / "wheel_check.sh").read_text()
    proved = set(re.search(r"^base_packages=(\S+)$", script, re.M).group(1).split(","))
    assert installed == proved
