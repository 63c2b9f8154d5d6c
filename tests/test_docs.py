"""The API reference: `make docs` builds it from the installed stubs without a warning, and every public
name of the modules is in it with its docstring."""

import ast
import html
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "stubs"))

from rules import MODULES  # noqa: E402

MEMBER_ID = re.compile(r'<(?:div|section) id="([^"]+)"')


def installed_stub(module):
    """The stub pdoc reads for `module` (a stub package beside it in site-packages)."""
    import pdoc.doc_pyi

    return pdoc.doc_pyi.find_stub_file(module)


def public_names(stub):
    """{qualified name: docstring} of what a reader looks up: the module itself, its classes and functions,
    and their public methods, properties, attributes and enumeration members (and constructors)."""
    names = {"": ast.get_docstring(stub)}

    def visit(body, prefix):
        for node, following in zip(body, [*body[1:], None]):
            if isinstance(node, ast.ClassDef):
                names[prefix + node.name] = ast.get_docstring(node)
                visit(node.body, f"{prefix}{node.name}.")
            elif isinstance(node, ast.FunctionDef) and (node.name == "__init__" or not node.name.startswith("_")):
                names.setdefault(prefix + node.name, ast.get_docstring(node))
            elif isinstance(node, ast.AnnAssign) and prefix and not node.target.id.startswith("_"):
                text = following.value.value if isinstance(following, ast.Expr) else None
                names[prefix + node.target.id] = text

    visit(stub.body, "")
    return names


def plain(text):
    """Text as a reader sees it, compared without spacing: markup (links, code), entities and spaces removed."""
    return "".join(html.unescape(re.sub(r"<[^>]+>", " ", text)).replace("`", "").split())


def sections(page):
    """{member id: its text} of a pdoc page."""
    found = list(MEMBER_ID.finditer(page))
    ends = [m.start() for m in found[1:]] + [len(page)]
    return {m[1]: plain(page[m.start() : end]) for m, end in zip(found, ends)}


# Every test here reads the reference, whose build takes many seconds.
pytestmark = pytest.mark.slow


@pytest.fixture(scope="module")
def reference(tmp_path_factory):
    pytest.importorskip("pdoc")
    output = tmp_path_factory.mktemp("docs")
    result = subprocess.run(
        [sys.executable, str(ROOT / "docs" / "build.py"), str(output)], capture_output=True, text=True, timeout=300
    )
    assert result.returncode == 0 and "warning" not in result.stderr, result.stdout + result.stderr
    return output


@pytest.mark.parametrize("module", MODULES)
def test_every_public_name_is_in_the_reference_with_its_docstring(reference, module):
    names = public_names(ast.parse(installed_stub(module).read_text()))
    assert all(names.values()), f"names without a docstring: {[n for n, d in names.items() if not d]}"
    page = (reference / f"{module}.html").read_text()
    members = sections(page)
    missing = [name for name in names if name and name not in members]
    assert missing == []
    undocumented = [name for name, doc in names.items() if name and plain(doc) not in members[name]]
    assert undocumented == []
    assert plain(names[""]) in plain(page)


def test_the_guide_is_the_readme_and_links_the_reference(reference):
    guide = (reference / "guide.html").read_text()
    first_heading = re.search(r"^## (.+)$", (ROOT / "README.md").read_text(), re.M)[1]
    assert plain(first_heading) in plain(guide)
    for module in MODULES:
        assert f'href="{module}.html"' in guide
    assert 'href="guide.html"' in (reference / "index.html").read_text()
