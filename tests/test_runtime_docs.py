"""The documentation read at run time: every public name of renderer_draw, renderer_batch and zentrova says
what it does in its `__doc__`, with real parameter names and types, in the words of the stubs; renderer_bindings
keeps pybind11's bare signatures."""

import ast
import importlib
import inspect
import re
from pathlib import Path

import _renderer_docs
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from conftest import run_python

ROOT = Path(__file__).resolve().parent.parent
STUBS = ROOT / "stubs"

# The extensions that carry their documentation, by the name it is documented under.
EXTENSIONS = {"renderer_draw": "renderer_draw._draw", "zentrova": "zentrova"}
SENTENCE = re.compile(r"\w[^.!?]*\w[^.!?]*[.!?:)]", re.S)


def signature_lines(doc):
    return _renderer_docs.split_docstring(doc)[0]


def body(doc):
    """The docstring without its signature lines."""
    return _renderer_docs.split_docstring(doc)[1]


def words(text):
    """The text without its layout: the stubs wrap lines after a hyphen, as textwrap does."""
    return re.sub(r"(\w)- (\w)", r"\1-\2", " ".join(text.split()))


def documented(name):
    """[(qualified name, member)] a reader looks up in the module: public names and special methods."""
    module = importlib.import_module(EXTENSIONS[name])
    return [
        (qualname, member)
        for qualname, member, _ in _renderer_docs.documented_members(module)
        if not (last := qualname.rsplit(".", 1)[-1]).startswith("_") or (last.startswith("__") and last.endswith("__"))
    ]


def runtime_doc(member):
    return _renderer_docs.innermost(member).__doc__


@pytest.mark.parametrize("name", EXTENSIONS)
def test_every_public_name_has_an_entry(name):
    """A name added to the bindings without a text in python/_renderer_docs fails here."""
    assert _renderer_docs.missing_docstrings(importlib.import_module(EXTENSIONS[name]), name) == []


@pytest.mark.parametrize("name", EXTENSIONS)
def test_every_docstring_says_more_than_its_signature(name):
    bare = [qualname for qualname, member in documented(name) if not SENTENCE.search(body(runtime_doc(member) or ""))]
    assert bare == []


def test_the_package_carries_the_extensions_documentation():
    assert rd.__doc__ == importlib.import_module("renderer_draw._draw").__doc__
    assert "draw step" in rd.__doc__
    assert "draw(" in rd.draw.__doc__ and "Draws from `vertex_array`" in words(rd.draw.__doc__)


# A parameter or result shown as `object` says nothing; `other: object` of a comparison is the one exact type,
# and `self` is the instance whatever pybind11 calls it.
BARE_OBJECT = re.compile(r"(?<![\w.\[])object(?![\w.\]])")
SELF = re.compile(r"\(self(?:: [^,)]+)?")
COMPARISON_OTHER = re.compile(r"__(?:eq|ne)__\(self, other: object(?:, /)?\) -> bool$")


def untyped(line):
    line = SELF.sub("(self", line)
    return BARE_OBJECT.search(line) is not None and not COMPARISON_OTHER.search(line)


@pytest.mark.parametrize("name", EXTENSIONS)
def test_signatures_name_their_parameters_and_types(name):
    shown = [
        (qualname, line)
        for qualname, member in documented(name)
        if qualname and not isinstance(_renderer_docs.innermost(member), (type, property))
        for line in signature_lines(runtime_doc(member) or "")
    ]
    assert [(q, line) for q, line in shown if re.search(r"\barg\d+\b", line)] == []
    assert [(q, line) for q, line in shown if untyped(line)] == []


def test_every_typed_call_form_fits_the_binding():
    """A call form from the table replaces pybind11's line only when it names the same parameters."""
    assert _renderer_docs.rejected_signatures == []


@pytest.mark.parametrize(
    "form, line, fits",
    [
        ("def f(self, a: int, b: str = 'x') -> None", "f(self: m.C, a: int, b: str = 'x') -> None", True),
        ("def f(self, a: int, /) -> None", "f(self: m.C, arg0: int) -> None", True),
        ("def f(self, a: int) -> None", "f(self: m.C, arg0: int) -> None", False),  # a keyword the runtime refuses
        ("def f(self, a: int, /) -> None", "f(self: m.C, a: int) -> None", False),  # as strict as the runtime
        ("def f(x: int, *, y: int = 0) -> None", "f(x: int, *, y: int = 0) -> None", True),
        ("def f(x: int, *, z: int = 0) -> None", "f(x: int, *, y: int = 0) -> None", False),
        ("def f(x: int) -> None", "f(x: int, y: int) -> None", False),
    ],
)
def test_a_call_form_fits_only_the_parameters_the_binding_names(form, line, fits):
    assert _renderer_docs.fits(form, line) is fits


# ---------------------------------------------------------------- the same words as the stubs


def stub_docstrings(module):
    """{qualified name: docstring} of a stub's module, classes, functions and properties."""
    tree = ast.parse((STUBS / f"{module}.pyi").read_text())
    found = {"": ast.get_docstring(tree)}

    def visit(body, prefix):
        for node, following in zip(body, [*body[1:], None]):
            if isinstance(node, ast.ClassDef):
                found[prefix + node.name] = ast.get_docstring(node)
                visit(node.body, f"{prefix}{node.name}.")
            elif isinstance(node, ast.FunctionDef):
                found.setdefault(prefix + node.name, ast.get_docstring(node))
            elif isinstance(node, ast.AnnAssign) and isinstance(following, ast.Expr):
                found[prefix + node.target.id] = following.value.value

    visit(tree.body, "")
    return found


@pytest.mark.parametrize("name", EXTENSIONS)
def test_the_runtime_text_is_the_stubs(name):
    stubs = stub_docstrings(name)
    differ = {}
    for qualname, member in documented(name):
        if qualname not in stubs:
            continue  # a write-only property, which the stubs leave out (stubs/generate.py)
        shown = words(body(runtime_doc(member) or ""))
        written = words(stubs.get(qualname) or "")
        if shown != written:
            differ[qualname] = (shown[:80], written[:80])
    assert differ == {}


# ---------------------------------------------------------------- renderer_batch: plain Python


def batch_members():
    import renderer_batch

    yield "renderer_batch", renderer_batch
    for name in renderer_batch.__all__:
        value = getattr(renderer_batch, name)
        yield name, value
        if isinstance(value, type):
            for member_name, member in vars(value).items():
                if not member_name.startswith("_") or member_name == "__init__":
                    yield f"{name}.{member_name}", member


def test_every_public_name_of_renderer_batch_says_what_it_does():
    bare = []
    for qualname, member in batch_members():
        doc = inspect.getdoc(member.fget if isinstance(member, property) else member)
        if not callable(member) and not isinstance(member, (property, type)) and qualname != "renderer_batch":
            continue  # a data field: documented by its class
        if not doc or not SENTENCE.search(doc):
            bare.append(qualname)
    assert bare == []


# ---------------------------------------------------------------- renderer_bindings stays as it is


def rb_functions():
    for name, value in vars(rb).items():
        if name.startswith("_"):
            continue
        if callable(value) and not isinstance(value, type):
            yield name, value
        if isinstance(value, type):
            for member_name, member in vars(value).items():
                member = _renderer_docs.innermost(member)
                if type(member).__name__ == "builtin_function_or_method" and not member_name.startswith("_"):
                    yield f"{name}.{member_name}", member


def test_renderer_bindings_keeps_bare_signatures():
    """Its surface is closed: no docstring beyond pybind11's signature lines, and no table for it."""
    assert "renderer_bindings" not in _renderer_docs.TABLES
    described = [name for name, function in rb_functions() if body(function.__doc__ or "")]
    assert described == []
    assert rb.Window.__doc__ is None and rb.Program.__doc__ is None


# ---------------------------------------------------------------- the replaced texts are freed as pybind11's


def test_replaced_docstrings_are_read_and_freed_cleanly():
    """Every replaced text is read, the functions are released, and the interpreter exits normally: a text
    pybind11 freed differently from how it was allocated would crash here (or be reported under ASan)."""
    result = run_python(
        """
        import gc, importlib, sys
        import _renderer_docs
        total = 0
        for name in ("renderer_draw._draw", "zentrova"):
            module = importlib.import_module(name)
            for _, member, _ in _renderer_docs.documented_members(module):
                total += len(_renderer_docs.innermost(member).__doc__ or "")
        for name in ("renderer_draw", "renderer_draw._draw", "zentrova"):
            sys.modules.pop(name, None)
        gc.collect()
        print(total > 10000)
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True"]
