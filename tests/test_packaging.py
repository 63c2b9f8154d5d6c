"""What an installation gives: the one version number, and headless use that loads no windowing library."""

import importlib.metadata
import importlib.util
import pathlib
import platform
import sys
import textwrap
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


def test_the_guides_dockerfile_installs_exactly_the_packages_wheel_check_proves():
    import re

    root = pathlib.Path(__file__).resolve().parent.parent
    readme = (root / "docs" / "guide" / "installing.md").read_text()
    dockerfile = readme.split("```dockerfile", 1)[1].split("```", 1)[0]
    installed = set(re.search(r"apt-get install -y --no-install-recommends ([^\\&]+)", dockerfile).group(1).split())
    script = (root / "scripts" / "wheel_check.sh").read_text()
    proved = set(re.search(r"^base_packages=(\S+)$", script, re.M).group(1).split(","))
    assert installed == proved


def pyproject():
    with open(ROOT / "pyproject.toml", "rb") as file:
        return tomllib.load(file)["project"]


@pytest.mark.parametrize(
    ("version", "admitted"), [("3.10", False), ("3.11", True), ("3.12", True), ("3.13", True), ("3.14", False)]
)
def test_requires_python_classifiers_and_the_cmake_bounds_name_the_same_interpreters(version, admitted):
    import re

    from packaging.specifiers import SpecifierSet

    project = pyproject()
    assert (version in SpecifierSet(project["requires-python"])) is admitted
    assert (f"Programming Language :: Python :: {version}" in project["classifiers"]) is admitted
    cmake = (ROOT / "CMakeLists.txt").read_text()
    lowest = re.search(r"find_package\(Python (\d+\.\d+) REQUIRED", cmake).group(1)
    above = re.search(r"Python_VERSION VERSION_GREATER_EQUAL (\d+\.\d+)\)", cmake).group(1)
    as_tuple = tuple(map(int, version.split(".")))
    assert (tuple(map(int, lowest.split("."))) <= as_tuple < tuple(map(int, above.split(".")))) is admitted


def test_this_interpreter_is_one_the_package_admits():
    from packaging.specifiers import SpecifierSet

    assert platform.python_version() in SpecifierSet(pyproject()["requires-python"])


def test_the_licence_file_the_metadata_and_the_classifier_agree():
    project = pyproject()
    licence = (ROOT / "LICENSE").read_text()
    assert licence.startswith("MIT License") and "WITHOUT WARRANTY OF ANY KIND" in licence
    assert project["license"] == {"text": "MIT"}
    assert "License :: OSI Approved :: MIT License" in project["classifiers"]
    with open(ROOT / "pyproject.toml", "rb") as file:
        assert tomllib.load(file)["tool"]["scikit-build"]["wheel"]["license-files"] == ["LICENSE"]


def test_installed_metadata_carries_the_interpreters_and_classifiers():
    import renderer_bindings

    if (pathlib.Path(renderer_bindings.__file__).parent / "build.ninja").exists():
        pytest.skip("a build folder on PYTHONPATH has no installed metadata")
    metadata = importlib.metadata.metadata("renderer_bindings")
    project = pyproject()
    from packaging.specifiers import SpecifierSet

    assert SpecifierSet(metadata["Requires-Python"]) == SpecifierSet(project["requires-python"])
    assert sorted(metadata.get_all("Classifier")) == sorted(project["classifiers"])


def make_variable(name):
    """A Makefile variable's words, its continuation lines joined."""
    text = (ROOT / "Makefile").read_text().replace("\\\n", " ")
    line = next(line for line in text.splitlines() if line.startswith(f"{name} :="))
    return line.split(":=", 1)[1].split()


@pytest.mark.parametrize("package", ["python3-venv", "python3-dev", "g++", "cmake", "xvfb", "xauth"])
def test_the_makefile_installs_what_a_fresh_debian_lacks(package):
    # A minimal Debian has python3 without venv and headers: make source-check proves the list whole.
    assert package in make_variable("APT_PACKAGES")


def other_interpreter():
    """Another supported CPython on this machine (scripts/pythons.sh finds it), or None."""
    import subprocess

    for minor in (11, 12, 13):
        if minor == sys.version_info[1]:
            continue
        found = subprocess.run(
            ["bash", "-c", f'. "{ROOT}/scripts/pythons.sh" && find_python 3.{minor}'], capture_output=True, text=True
        ).stdout.strip()
        if found:
            return found
    return None


@pytest.mark.parametrize("module", ["renderer_bindings", "zentrova"])
def test_a_module_is_refused_by_an_interpreter_it_was_not_built_for(module):
    import subprocess

    path = importlib.util.find_spec(module).origin
    if (pathlib.Path(path).parent / "build.ninja").exists():
        pytest.skip("a build folder on PYTHONPATH may carry a sanitizer run-time another interpreter cannot load")
    other = other_interpreter()
    if other is None:
        pytest.skip("no other CPython 3.11 to 3.13 here")
    code = textwrap.dedent(
        f"""
        import importlib.machinery, importlib.util
        loader = importlib.machinery.ExtensionFileLoader({module!r}, {path!r})
        spec = importlib.util.spec_from_file_location({module!r}, {path!r}, loader=loader)
        try:
            importlib.util.module_from_spec(spec)
        except ImportError as error:
            print("ImportError:", error)
        """
    )
    result = subprocess.run([other, "-S", "-c", code], capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    message = result.stdout
    # Either the loader finds a symbol missing from that interpreter, or the module's own check refuses it.
    built = f"{sys.version_info.major}.{sys.version_info.minor}"
    assert message.startswith("ImportError: ")
    if "undefined symbol" not in message:
        assert f"Python version mismatch: module was compiled for Python {built}, but the interpreter" in message
