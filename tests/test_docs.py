"""The guide and the API reference: `make docs` builds them without a warning, every public name of the
modules is in the reference with its docstring, every page of the guide is built, and the gallery has a
picture of what each example draws."""

import ast
import html
import importlib.util
import re
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "stubs"))

from rules import MODULES  # noqa: E402


def load_build_script():
    """docs/build.py as a module (by path: the name `build` is also a PyPI package's)."""
    spec = importlib.util.spec_from_file_location("docs_build", ROOT / "docs" / "build.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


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


def test_every_page_of_the_guide_is_built_with_its_links_pointed_at_built_pages(reference):
    build = load_build_script()
    pages = sorted((ROOT / "docs" / "guide").glob("*.md"))
    assert {source for source, _ in build.PAGES} == {ROOT / "README.md", ROOT / "CONTRIBUTING.md", *pages}
    for source, built in build.PAGES:
        page = (reference / built).read_text()
        first_heading = re.search(r"^#+ (.+)$", source.read_text(), re.M)[1]
        assert plain(first_heading) in plain(page), built
        assert not re.search(r'href="[^":]+\.md[#"]', page), f"{built} links a Markdown source"
        for picture in re.findall(r'<img src="([^"]+)"', page):
            assert (reference / picture).is_file(), (built, picture)


def test_the_gallery_shows_a_picture_of_every_example(reference):
    from PIL import Image

    build = load_build_script()
    scripts = {path.name for path in (ROOT / "examples").glob("*.py")} - build.SHARED_MODULES
    assert set(build.GALLERY) == scripts, "a new example needs an entry in docs/build.py's GALLERY"
    gallery = (reference / "gallery.html").read_text()
    for script in scripts:
        picture = reference / "gallery" / f"{Path(script).stem}.png"
        assert f'src="gallery/{picture.name}"' in gallery
        pixels = np.asarray(Image.open(picture).convert("RGB"))
        # A picture of something, not a blank frame (the shadow map is three flat colours).
        assert pixels.shape[0] >= 64 and len(np.unique(pixels.reshape(-1, 3), axis=0)) >= 3, script
