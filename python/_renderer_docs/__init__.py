"""The documentation of renderer_draw and zentrova, read at run time.

Each documented extension calls `runtime_docstrings(module, name)` once at the end of its initialisation
(`pybind_support::ApplyDocstrings`) and sets the texts it returns. The type stubs are written from the
same tables (stubs/generate.py), so `help()` and an editor show the same words.

A table module `<name>_table` holds DOCS (qualified name -> text, "" for the module) and SIGNATURES
(qualified name -> one `def ...` form per overload, where the C++ types would show `object` or less than
the call takes). A function's run-time docstring is its signature lines, a blank line and the text.
"""

import importlib
import re
import textwrap
import types

from .common import COMMON, ENUM_COMMON

# The tables, by the module they document.
TABLES = {"renderer_draw": "renderer_draw_table", "zentrova": "zentrova_table"}

WIDTH = 100

# One signature line as pybind11 writes it (`1. ` before each form of an overloaded function).
FORM = re.compile(r"^(?:\d+\. )?(\w+)\((.*)\)(?: -> .*)?$")
UNNAMED = re.compile(r"^arg\d+$")

# Signature overrides that did not fit the function they describe, as (module, qualified name, why):
# such a function keeps pybind11's own signature lines (tests report the list).
rejected_signatures = []


def split_docstring(doc):
    """([signature lines], body) of a function's docstring: the lines naming its call forms first (after
    pybind11's "Overloaded function." and blank lines between forms), then the text."""
    lines = (doc or "").splitlines()
    forms = []
    index = 0
    while index < len(lines) and (
        not lines[index].strip() or lines[index] == "Overloaded function." or FORM.match(lines[index])
    ):
        if FORM.match(lines[index]):
            forms.append(lines[index])
        index += 1
    return forms, "\n".join(lines[index:]).strip()


def table(name):
    """(DOCS, SIGNATURES) of the module `name`."""
    module = importlib.import_module(f"{__name__}.{TABLES[name]}")
    return module.DOCS, getattr(module, "SIGNATURES", {})


def text_for(docs, qualname, enum_class=False):
    """The text documenting `qualname`: its own entry, else what every enumeration member or `__repr__`
    shares; None when there is none."""
    if qualname in docs:
        return docs[qualname]
    member = qualname.rsplit(".", 1)[-1]
    if "." in qualname:
        if enum_class and member in ENUM_COMMON:
            return ENUM_COMMON[member]
        if member in COMMON:
            return COMMON[member]
    return None


def paragraphs(text, width=WIDTH):
    """The text as its paragraphs, each filled to `width` characters: how both the run-time docstrings and
    the stubs lay a table's text out."""
    text = textwrap.dedent(text).strip()
    return ["\n".join(textwrap.wrap(" ".join(part.split()), width)) for part in text.split("\n\n")]


def is_enumeration(cls):
    return isinstance(cls, type) and "__members__" in vars(cls)


def without_subscripts(text):
    """The text with every `[...]` removed, nested ones included: what is left of a parameter list splits
    at its commas."""
    while (shorter := re.sub(r"\[[^\[\]]*\]", "", text)) != text:
        text = shorter
    return text


def named(parameters):
    """The names in a parameter list without subscripts: `self` and `*args`-style parameters left out."""
    names = re.findall(r"(?:^|, )(\*{0,2}\w+)(?=: |=|$)", parameters)
    return [name for name in names if name != "self" and not name.startswith("*")]


def parameter_names(form):
    """([names before `/`], [names after]) of a `def` form, `self` left out."""
    parameters = without_subscripts(form[form.index("(") + 1 : form.rindex(") ->")])
    before, slash, after = parameters.rpartition(", /")
    if not slash:
        before, after = "", parameters
    return named(before), named(after.removeprefix(", "))


def pybind_names(line):
    """The parameter names of one pybind11 signature line, `self` left out."""
    return named(without_subscripts(FORM.match(line)[2]))


def fits(form, line):
    """Whether a `def` form names the parameters pybind11's line names: those pybind11 leaves unnamed
    (`argN`, positional only) are positional only in the form, the others carry the same names."""
    before, after = parameter_names(form)
    names = pybind_names(line)
    if len(names) != len(before) + len(after):
        return False
    return all(UNNAMED.match(name) for name in names[: len(before)]) and names[len(before) :] == after


NUMBERED = re.compile(r"^\d+\. ")


def signature_lines(module_name, qualname, current_doc, overrides):
    """The call forms of a function: pybind11's own, or the table's when they fit (without numbers)."""
    lines = split_docstring(current_doc)[0]
    # pybind11 heads the forms of an overloaded function with a catch-all line, which says nothing.
    lines = [NUMBERED.sub("", line) for line in lines if not line.endswith("(*args, **kwargs)")] or lines
    forms = overrides.get(qualname)
    if not forms:
        return lines
    if len(forms) != len(lines) or not all(fits(form, line) for form, line in zip(forms, lines)):
        rejected_signatures.append((module_name, qualname, f"{forms} does not fit {lines}"))
        return lines
    return [form.removeprefix("def ") for form in forms]


def function_doc(signatures, text):
    """One form on the first line; an overloaded function's forms as pybind11 lists them (which tools such as
    pybind11-stubgen read), numbered under a catch-all line. Then the text."""
    if len(signatures) == 1:
        head = signatures[0]
    else:
        name = signatures[0].split("(", 1)[0]
        numbered = "\n\n".join(f"{number}. {form}" for number, form in enumerate(signatures, 1))
        head = f"{name}(*args, **kwargs)\nOverloaded function.\n\n{numbered}"
    return head + "\n\n" + "\n\n".join(paragraphs(text)) + "\n"


def innermost(member):
    """The object that carries a class member's docstring: the pybind11 function inside a method, static
    method or fast method, or the member itself (properties, classes)."""
    for attribute in ("__wrapped__", "__func__"):
        while hasattr(member, attribute) and not isinstance(member, type):
            member = getattr(member, attribute)
    return member


def documented_members(module):
    """(qualified name, member, owner class or None) of what the module documents at run time: the module
    itself, its public classes and functions, and their members (methods, properties, dunder methods)."""
    yield "", module, None
    for name, value in vars(module).items():
        if name.startswith("_") or getattr(value, "__module__", None) not in (module.__name__, "renderer_draw"):
            continue
        yield name, value, None
        if isinstance(value, type):
            for member_name, member in vars(value).items():
                if member_name in ("__new__", "__doc__", "__module__", "__members__") or isinstance(member, value):
                    continue
                # Slot wrappers (the `__init__` of a class made only by the module) are Python's own.
                if isinstance(member, types.WrapperDescriptorType):
                    continue
                if callable(member) or isinstance(member, (property, staticmethod, classmethod)):
                    yield f"{name}.{member_name}", member, value


def runtime_docstrings(module, name):
    """[(target, docstring)] for every documented member of the extension module `module`, documented
    under `name`. Members without a text are left as they are (`missing_docstrings` lists them)."""
    docs, overrides = table(name)
    result = []
    for qualname, member, owner in documented_members(module):
        text = text_for(docs, qualname, is_enumeration(owner))
        if text is None:
            continue
        target = innermost(member)
        if qualname == "" or isinstance(target, (type, property)):
            result.append((target, "\n\n".join(paragraphs(text)) + "\n"))
        else:
            result.append((target, function_doc(signature_lines(name, qualname, target.__doc__, overrides), text)))
    return result


def missing_docstrings(module, name):
    """The public names of `module` (and constructors) that have no text in the table."""
    docs, _ = table(name)
    return [
        qualname
        for qualname, _, owner in documented_members(module)
        if text_for(docs, qualname, is_enumeration(owner)) is None
        and (not qualname.rsplit(".", 1)[-1].startswith("_") or qualname.endswith(".__init__"))
    ]
