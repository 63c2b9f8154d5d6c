"""Checks what each wheel's name promises against what is inside it (run by scripts/wheel_check.sh).

    python wheel_tags.py GLIBC WHEEL...     GLIBC: the target system's glibc version, such as 2.36

A wheel passes when its file name's tag is cpXY-cpXY-manylinux_2_N_x86_64, the tag its WHEEL file
declares is that same one and the only one, it is not pure Python, every extension module in it is
built for CPython X.Y (its file name's suffix), its metadata's Requires-Python admits X.Y, and N is
no newer than GLIBC (so the target system's pip accepts it). Prints one line per wheel; exits
non-zero with the reasons when any wheel fails.
"""

import email.parser
import re
import sys
import zipfile

from packaging.specifiers import SpecifierSet
from packaging.version import Version

NAME = re.compile(r"^renderer_bindings-(?P<version>[^-]+)-(?P<tag>cp3(\d+)-cp3\3-manylinux_2_(\d+)_x86_64)\.whl$")


def problems(path: str, glibc: Version) -> tuple[str, list[str]]:
    name = path.rsplit("/", 1)[-1]
    found = NAME.match(name)
    if found is None:
        return name, [f"the file name does not carry a cpXY-cpXY-manylinux_2_N_x86_64 tag: {name}"]
    tag, minor, glibc_minor = found["tag"], found.group(3), int(found.group(4))
    faults = []
    with zipfile.ZipFile(path) as wheel:
        names = wheel.namelist()
        info = f"renderer_bindings-{found['version']}.dist-info"
        declared = email.parser.Parser().parsestr(wheel.read(f"{info}/WHEEL").decode())
        metadata = email.parser.Parser().parsestr(wheel.read(f"{info}/METADATA").decode())
    if declared.get_all("Tag") != [tag]:
        faults.append(f"WHEEL declares {declared.get_all('Tag')}, the file name {tag}")
    if declared["Root-Is-Purelib"] != "false":
        faults.append("WHEEL says Root-Is-Purelib: it is a binary wheel")
    # Extension modules: every .so outside the bundled libraries (renderer_bindings.libs/).
    modules = [n for n in names if n.endswith(".so") and not n.startswith("renderer_bindings.libs/")]
    wrong = [n for n in modules if not n.endswith(f".cpython-3{minor}-x86_64-linux-gnu.so")]
    if not modules or wrong:
        faults.append(f"extension modules not built for CPython 3.{minor}: {wrong or 'none found'}")
    if Version(f"3.{minor}") not in SpecifierSet(metadata["Requires-Python"] or ""):
        faults.append(f"Requires-Python {metadata['Requires-Python']} excludes 3.{minor}")
    if Version(f"2.{glibc_minor}") > glibc:
        faults.append(f"manylinux_2_{glibc_minor} needs a newer glibc than the target's {glibc}")
    return f"{name}: {tag}, modules {', '.join(sorted(modules))}", faults


def main() -> int:
    glibc = Version(sys.argv[1])
    failed = False
    for path in sys.argv[2:]:
        summary, faults = problems(path, glibc)
        print(summary)
        for fault in faults:
            print(f"  {fault}", file=sys.stderr)
        failed = failed or bool(faults)
    return 1 if failed or len(sys.argv) < 3 else 0


if __name__ == "__main__":
    sys.exit(main())
