"""Regenerates the type stubs from the built modules.

    python stubs/generate.py [output-folder]      # default: the folder of this script

The stubs describe what the modules accept, so array parameters (which take any
array-like: NumPy arrays of any type, lists, tuples) are typed numpy.typing.ArrayLike,
and arrays returned are numpy.typing.NDArray of their element type.
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

MODULES = ("renderer_bindings", "zentrova")
ENUM_LOCATIONS = "WindowBackend:renderer_bindings"

PARAMETER_ARRAY = re.compile(r"(\w+): numpy\.ndarray\[numpy\.\w+\]")
# The guard that refuses `Class.__new__(Class)` alone: construction is described by __init__.
GUARDED_NEW = re.compile(
    r"    @staticmethod\n    def __new__\(\*args, \*\*kwargs\):\n"
    r'        """\n        \(\*args, \*\*kwargs\) -> object\n        """\n'
)
RESULT_ARRAY = re.compile(r"-> numpy\.ndarray\[(numpy\.\w+)\]")


def polish(text):
    text = GUARDED_NEW.sub("", text)
    # Unhashable classes: the stub says so the way typeshed does.
    text = text.replace(
        "__hash__: typing.ClassVar[None] = None", "__hash__: typing.ClassVar[None]  # type: ignore[assignment]"
    )
    text = PARAMETER_ARRAY.sub(r"\1: numpy.typing.ArrayLike", text)
    text = RESULT_ARRAY.sub(r"-> numpy.typing.NDArray[\1]", text)
    if "numpy.typing" in text:
        text = text.replace("import numpy\n", "import numpy\nimport numpy.typing\n", 1)
    return text


def generate(output):
    output.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as raw:
        subprocess.run(
            [sys.executable, "-m", "pybind11_stubgen", *MODULES, "--output-dir", raw,
             "--enum-class-locations", ENUM_LOCATIONS, "--exit-code"],
            check=True, capture_output=True,
        )  # fmt: skip
        for module in MODULES:
            text = (Path(raw) / f"{module}.pyi").read_text()
            (output / f"{module}.pyi").write_text(polish(text))


if __name__ == "__main__":
    generate(Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent)
