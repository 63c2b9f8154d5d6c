"""Builds the HTML API reference from the installed type stubs, with the README as the user guide.

    python docs/build.py [output-folder]      # default: build/docs

pdoc documents the installed modules and takes their signatures and docstrings from the stubs
installed beside them (stubs/*.pyi; the modules' own __doc__ texts are signatures only); renderer_batch,
plain Python, from its own docstrings. Any warning
fails the build, so the reference cannot drift from the stubs unnoticed.
"""

import ast
import inspect
import sys
import warnings
from pathlib import Path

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
    guide = pdoc.render_helpers.to_html((ROOT / "README.md").read_text())
    page = pdoc.render.env.get_template("guide.html.jinja2").render(
        body=str(guide), toc=getattr(guide, "toc_html", ""), modules=list(modules)
    )
    write(output / "guide.html", page)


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
