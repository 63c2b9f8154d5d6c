"""Builds the user guide, the gallery of the examples' pictures and the HTML API reference.

    python docs/build.py [output-folder]      # default: build/docs

The guide is the README and the pages in docs/guide/ (and CONTRIBUTING.md), rendered from Markdown with
their links pointed at the built pages. The gallery runs every example (examples/*.py) and shows the picture
it makes, so the pictures are as current as the code. pdoc documents the installed modules and takes their
signatures and docstrings from the stubs installed beside them (stubs/*.pyi); renderer_batch, plain
Python, from its own docstrings. Any warning fails the build, so the reference cannot drift from the stubs
unnoticed.
"""

import ast
import html
import inspect
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path

import numpy as np
import pdoc
import pdoc.doc
import pdoc.doc_pyi
import pdoc.render
import pdoc.render_helpers

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "stubs"))

from rules import MODULES  # noqa: E402

# Pure-Python packages, documented from their own docstrings and annotations.
PYTHON_MODULES = ("renderer_batch", "renderer_scene")

GUIDE = ROOT / "docs" / "guide"
EXAMPLES = ROOT / "examples"
# The pages of the guide, in reading order: (Markdown file, built page).
PAGES = [
    (ROOT / "README.md", "guide.html"),
    *[
        (GUIDE / f"{name}.md", f"guide-{name}.html")
        for name in (
            "windows-and-contexts",
            "drawing",
            "textures-and-targets",
            "gpu-side",
            "batches-and-farms",
            "devices-and-diagnosis",
            "troubleshooting",
            "types-and-reference",
            "scene",
            "examples",
            "installing",
        )
    ],
    (ROOT / "CONTRIBUTING.md", "contributing.html"),
]

# How the gallery runs each example: its arguments ({out} is a fresh folder, also the working folder) and
# the picture it leaves there. A list of pictures is shown side by side. Every script in examples/ but the
# shared scene module needs an entry (tests/test_docs.py checks).
GALLERY = {
    "headless_demo.py": (["{out}"], "contact_sheet.png"),
    "interactive_viewer.py": (["--headless", "--frames", "3", "--screenshot", "{out}/viewer.png"], "viewer.png"),
    "texture_from_file.py": ([], "out/texture_from_file.png"),
    "deferred_shading.py": (["{out}"], "deferred_shading.png"),
    "shadow_map.py": (["{out}"], "shadow_map.png"),
    "many_objects.py": (["{out}/many_objects.png"], "many_objects.png"),
    "batch_render.py": (
        ["--poses", "4", "--workers", "1", "--out", "{out}/frames"],
        [f"frames/frame_{i:05d}.png" for i in range(4)],
    ),
    "scene_render.py": (["{out}/scene_render.png", "--size", "192"], "scene_render.png"),
    "scene_dataset.py": (
        ["{out}/dataset", "--scenes", "1", "--cameras", "2", "--workers", "1", "--size", "128"],
        ["dataset/color_00000.png", "dataset/color_00001.png"],
    ),
}
SHARED_MODULES = {"scene.py"}


class Annotation:
    """An annotation shown as the stub writes it (`numpy.typing.ArrayLike`, not its expansion)."""

    def __init__(self, node):
        self.text = ast.unparse(node)

    def __repr__(self):
        return self.text


def signature(function):
    """The inspect.Signature of a stub function, annotations and defaults as the stub writes them."""
    arguments = function.args
    empty = inspect.Parameter.empty
    positional = [*arguments.posonlyargs, *arguments.args]
    defaults = [empty] * (len(positional) - len(arguments.defaults)) + [Annotation(d) for d in arguments.defaults]
    kinds = [inspect.Parameter.POSITIONAL_ONLY] * len(arguments.posonlyargs)
    kinds += [inspect.Parameter.POSITIONAL_OR_KEYWORD] * len(arguments.args)

    def parameter(node, kind, default=empty):
        annotation = Annotation(node.annotation) if node.annotation is not None else empty
        return inspect.Parameter(node.arg, kind, default=default, annotation=annotation)

    params = [parameter(node, kind, default) for node, kind, default in zip(positional, kinds, defaults)]
    if arguments.vararg:
        params.append(parameter(arguments.vararg, inspect.Parameter.VAR_POSITIONAL))
    if arguments.kwarg:
        params.append(parameter(arguments.kwarg, inspect.Parameter.VAR_KEYWORD))
    shown = function.returns is not None and function.name != "__init__"
    return inspect.Signature(params, return_annotation=Annotation(function.returns) if shown else empty)


def stub_functions(stub_file):
    """{qualified name: [FunctionDef, ...]}: every function of the stub, with its overloads in order."""
    found = {}

    def visit(body, prefix):
        for node in body:
            if isinstance(node, ast.ClassDef):
                visit(node.body, f"{prefix}{node.name}.")
            elif isinstance(node, ast.FunctionDef):
                found.setdefault(prefix + node.name, []).append(node)

    visit(ast.parse(stub_file.read_text()).body, "")
    return found


def call_form(qualname, function):
    """`Window(width: typing.SupportsIndex, ...)`: how a reader calls this overload."""
    text = str(signature(function)).replace("(self, ", "(").replace("(self)", "()")
    *owner, name = qualname.split(".")
    if name == "__init__":
        return owner[-1] + text.rsplit(" -> ", 1)[0]
    return qualname + text


def show_stub_signatures(module):
    """pdoc evaluates the stubs' annotations (expanding aliases such as ArrayLike) and shows an overloaded
    function as typing's placeholder: every function gets the signature the stub writes, and an
    overloaded one its first form's, with every form listed under its docstring."""
    for qualname, forms in stub_functions(pdoc.doc_pyi.find_stub_file(module.modulename)).items():
        target = module.get(qualname)
        if not isinstance(target, pdoc.doc.Function):
            continue  # properties are shown as attributes; dunder methods are not shown
        target.signature = signature(forms[0])
        target.__dict__.pop("signature_without_self", None)
        if len(forms) > 1:
            listing = "\n".join(call_form(qualname, form) for form in forms)
            target.docstring = f"{ast.get_docstring(forms[0]) or ''}\n\nCall forms:\n\n```python\n{listing}\n```\n"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


def build(output):
    pdoc.render.configure(
        docformat="markdown",
        footer_text="renderer_bindings API reference",
        show_source=False,
        template_directory=Path(__file__).resolve().parent / "templates",
    )
    modules = {name: pdoc.doc.Module.from_name(name) for name in (*MODULES, *PYTHON_MODULES)}
    for module in modules.values():
        if module.modulename in MODULES:
            show_stub_signatures(module)
        write(output / f"{module.modulename}.html", pdoc.render.html_module(module, modules))
    write(output / "index.html", pdoc.render.html_index(modules))
    write(output / "search.js", pdoc.render.search_index(modules))
    shutil.copytree(ROOT / "docs" / "images", output / "images", dirs_exist_ok=True)
    nav = [(built, title_of(source)) for source, built in PAGES] + [("gallery.html", "Gallery")]
    for source, built in PAGES:
        write_page(output / built, markdown_html(source.read_text()), nav, list(modules))
    write_page(output / "gallery.html", gallery(output / "gallery"), nav, list(modules))


def title_of(page):
    return re.search(r"^# (.+)$", page.read_text(), re.M)[1]


def built_link(match):
    """A link of the Markdown sources, pointed at the page or picture the build writes."""
    target = match[2]
    name = Path(target.split("#")[0]).name
    anchor = "#" + target.split("#", 1)[1] if "#" in target else ""
    for source, built in PAGES:
        if name and name == source.name and not target.startswith(("http:", "https:")):
            return f"{match[1]}({built}{anchor})"
    if "images/" in target:
        return f"{match[1]}(images/{name})"
    return match[0]


def markdown_html(text):
    return pdoc.render_helpers.to_html(re.sub(r"(\]\s*)\(([^)\s]+)\)", built_link, text))


def write_page(path, body, nav, modules):
    page = pdoc.render.env.get_template("guide.html.jinja2").render(
        body=str(body), toc=getattr(body, "toc_html", ""), modules=modules, pages=nav
    )
    write(path, page)


def example_descriptions():
    """{script: what it shows} from the table of the examples page."""
    rows = re.findall(r"^\| `examples/(\w+\.py)` \| (.+) \|$", (GUIDE / "examples.md").read_text(), re.M)
    return dict(rows)


def run_example(script, arguments, folder):
    """Runs an example as `python examples/<script> ...` does, in `folder`, without a display."""
    env = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["PYTHONPATH"] = os.pathsep.join([str(EXAMPLES), *filter(None, env.get("PYTHONPATH", "").split(os.pathsep))])
    arguments = [a.format(out=folder) for a in arguments]
    result = subprocess.run(
        [sys.executable, str(EXAMPLES / script), *arguments], cwd=folder, env=env, capture_output=True,
        text=True, timeout=600,
    )  # fmt: skip
    if result.returncode != 0:
        raise RuntimeError(f"examples/{script} failed while building the gallery:\n{result.stdout}{result.stderr}")


def picture(folder, made):
    """The example's picture: the file it made, or its files side by side."""
    from PIL import Image

    import renderer_draw as rd

    if isinstance(made, str):
        return folder / made
    images = [np.asarray(Image.open(folder / name).convert("RGBA")) for name in made]
    sheet = folder / "gallery_sheet.png"
    rd.save_image(str(sheet), np.ascontiguousarray(np.concatenate(images, axis=1)))
    return sheet


def gallery(folder):
    """Runs every example, copies its picture into `folder`, and returns the gallery page's HTML."""
    folder.mkdir(parents=True, exist_ok=True)
    described = example_descriptions()
    sections = []
    for script, (arguments, made) in sorted(GALLERY.items()):
        with tempfile.TemporaryDirectory() as work:
            run_example(script, arguments, Path(work))
            shown = folder / f"{Path(script).stem}.png"
            shutil.copyfile(picture(Path(work), made), shown)
        sections.append(
            f'<section id="{Path(script).stem}"><h2><code>examples/{script}</code></h2>'
            f"<p>{markdown_inline(described.get(script, ''))}</p>"
            f'<img src="gallery/{shown.name}" alt="the picture examples/{script} makes" style="max-width:100%"></section>'
        )
    intro = "<h1>Gallery</h1><p>What each example draws, rendered by <code>make docs</code> from the code as it is.</p>"
    return intro + "".join(sections)


def markdown_inline(text):
    return re.sub(
        r"`([^`]+)`",
        lambda m: f"<code>{html.escape(m[1])}</code>",
        html.escape(text, quote=False).replace("&#x27;", "'"),
    )


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "docs"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        build(output)
    for warning in caught:
        print(f"warning: {warning.message}", file=sys.stderr)
    if caught:
        sys.exit(f"the API reference was built with {len(caught)} warnings")
    print(f"API reference: {output / 'index.html'}")


if __name__ == "__main__":
    main()
