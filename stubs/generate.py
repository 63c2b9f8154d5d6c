"""Regenerates the type stubs from the built modules.

    python stubs/generate.py [output-folder]      # default: the folder of this script

pybind11-stubgen writes what the C++ signatures say; the rules in rules.py make the stubs say what the
runtime accepts and returns, and the docstrings in docs.py are merged in, so that an editor shows
what each call does. renderer_draw and zentrova carry the same texts at run time (their tables are
python/_renderer_docs); renderer_bindings' run-time `__doc__` texts are signatures only, and stay so.
"""

import ast
import importlib
import inspect
import re
import subprocess
import sys
import tempfile
import textwrap
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import rules  # noqa: E402

import docs  # noqa: E402

UNNAMED = re.compile(r"^arg\d+$")
INDENT = "    "
WIDTH = 110


class StaleRule(Exception):
    """A rule or docstring names something the built module no longer has, or no longer fits it."""


def docstring_lines(text, indent):
    """The docstring as stub lines: each paragraph filled to WIDTH characters."""
    text = inspect.cleandoc(text)
    if '"""' in text or "\\" in text:
        raise ValueError(f"docstrings may hold neither triple quotes nor backslashes: {text[:60]!r}")
    lines = []
    for paragraph in text.split("\n\n"):
        if lines:
            lines.append("")
        lines += textwrap.wrap(" ".join(paragraph.split()), WIDTH - len(indent) - 3)
    if len(lines) == 1:
        return [f'{indent}"""{lines[0]}"""']
    body = [f"{indent}{line}" if line else "" for line in lines[1:]]
    return [f'{indent}"""{lines[0]}', *body, f'{indent}"""']


def parameters(arguments):
    return [*arguments.posonlyargs, *arguments.args]


def arguments_text(arguments):
    """The parameter list as PEP 8 writes it (ast.unparse leaves out the spaces around an annotated default)."""

    def one(param, default=None, star=""):
        text = star + param.arg
        if param.annotation is not None:
            text += f": {ast.unparse(param.annotation)}"
        if default is not None:
            text += (" = " if param.annotation is not None else "=") + ast.unparse(default)
        return text

    positional = parameters(arguments)
    defaults = [None] * (len(positional) - len(arguments.defaults)) + list(arguments.defaults)
    parts = [one(p, d) for p, d in zip(positional, defaults)]
    if arguments.posonlyargs:
        parts.insert(len(arguments.posonlyargs), "/")
    if arguments.vararg:
        parts.append(one(arguments.vararg, star="*"))
    elif arguments.kwonlyargs:
        parts.append("*")
    parts += [one(p, d) for p, d in zip(arguments.kwonlyargs, arguments.kw_defaults)]
    if arguments.kwarg:
        parts.append(one(arguments.kwarg, star="**"))
    return ", ".join(parts)


def parse_signature(text):
    return ast.parse(text + ": ...").body[0]


def rewrite_annotation(annotation, table):
    """The annotation with the table's rules applied to it, or to each member of a union (`int | None`)."""
    if annotation is None:
        return None
    if isinstance(annotation, ast.BinOp) and isinstance(annotation.op, ast.BitOr):
        annotation.left = rewrite_annotation(annotation.left, table)
        annotation.right = rewrite_annotation(annotation.right, table)
        return annotation
    text = ast.unparse(annotation)
    for pattern, replacement in table:
        text = pattern.sub(replacement, text)
    return ast.parse(text, mode="eval").body


class Module:
    """One module's stub: the generated text rewritten by the rules, with its docstrings."""

    def __init__(self, name, raw_text):
        self.name = name
        self.runtime = importlib.import_module(name)
        self.tree = ast.parse(raw_text)
        self.names = dict(rules.PARAMETER_NAMES.get(name, {}))
        self.signatures = dict(rules.SIGNATURES.get(name, {}))
        self.added = dict(rules.ADDED_MEMBERS.get(name, {}))
        self.docs = dict(docs.DOCS.get(name, {}))
        self.used_docs = set()
        self.missing_docs = []

    # ------------------------------------------------------------------ docstrings

    def doc(self, qualname, enum_class=False):
        member = qualname.rsplit(".", 1)[-1]
        if qualname in self.docs:
            self.used_docs.add(qualname)
            return self.docs[qualname]
        if "." in qualname:
            if enum_class and member in docs.ENUM_COMMON:
                return docs.ENUM_COMMON[member]
            if member in docs.COMMON:
                return docs.COMMON[member]
        self.missing_docs.append(qualname)
        return None

    def enum_member_doc(self, class_name, member):
        qualname = f"{class_name}.{member}"
        if qualname in self.docs:
            self.used_docs.add(qualname)
            return self.docs[qualname]
        value = int(getattr(getattr(self.runtime, class_name), member))
        return f"Value {value}."

    # ------------------------------------------------------------------ functions

    def rewrite(self, qualname, function):
        """A generated function with the names and annotation rules applied."""
        params = parameters(function.args)
        unnamed = [p for p in params if UNNAMED.match(p.arg)]
        if unnamed:
            if qualname not in self.names:
                raise StaleRule(f"{self.name}.{qualname} has unnamed parameters: name them in rules.PARAMETER_NAMES")
            names = self.names.pop(qualname)
            if len(names) != len(unnamed) or len(unnamed) != len(params) - (params[0].arg == "self"):
                raise StaleRule(f"rules.PARAMETER_NAMES[{qualname!r}] does not fit {arguments_text(function.args)}")
            for param, name in zip(unnamed, names):
                param.arg = name
            function.args.posonlyargs, function.args.args = params, []
        for param in params:
            param.annotation = rewrite_annotation(param.annotation, rules.PARAMETER_ANNOTATIONS)
        # pybind11-stubgen annotates self where it misreads the class's name (renderer_draw.Buffer, read
        # as the buffer protocol's Buffer); self needs no annotation.
        if params and params[0].arg == "self":
            params[0].annotation = None
        function.returns = rewrite_annotation(function.returns, rules.RESULT_ANNOTATIONS)
        # Defaults that name runtime values (enumeration members) do not exist when the stub is read
        # as Python (documentation tools do): the docstring says what they are.
        function.args.defaults = [
            d if isinstance(d, ast.Constant) else ast.Constant(...) for d in function.args.defaults
        ]
        return function

    def override(self, qualname, generated):
        texts = self.signatures.pop(qualname)
        if len(texts) != len(generated):
            raise StaleRule(f"rules.SIGNATURES[{qualname!r}] has {len(texts)} forms, the module {len(generated)}")
        functions = []
        for text, old in zip(texts, generated):
            new = parse_signature(text)
            count = lambda f: len([p for p in parameters(f.args) if p.arg != "self"])  # noqa: E731
            if count(new) != count(old) or new.name != old.name:
                raise StaleRule(f"rules.SIGNATURES[{qualname!r}]: {text!r} does not fit {arguments_text(old.args)}")
            new.decorator_list = old.decorator_list
            functions.append(new)
        return functions

    def function_lines(self, qualname, functions, indent, enum_class=False):
        if functions[0].name == "__new__" and rules.is_guarded_new(self.signature_text(functions[0])):
            return []
        if enum_class and functions[0].name in rules.ENUM_PICKLING_HOOKS:
            self.signatures.pop(qualname, None)  # typed for the run-time docstring only
            return []
        if qualname in self.signatures:
            functions = self.override(qualname, functions)
        else:
            functions = [self.rewrite(qualname, f) for f in functions]
        text = self.doc(qualname, enum_class)
        lines = []
        for function in functions:
            lines += [f"{indent}@{ast.unparse(d)}" for d in function.decorator_list]
            lines.append(f"{indent}{self.signature_text(function)}:")
            if text:
                lines += docstring_lines(text, indent + INDENT)
            lines.append(f"{indent}{INDENT}...")
        return lines

    @staticmethod
    def signature_text(function):
        result = f" -> {ast.unparse(function.returns)}" if function.returns is not None else ""
        return f"def {function.name}({arguments_text(function.args)}){result}"

    # ------------------------------------------------------------------ classes and the module

    def body_lines(self, statements, prefix, indent, enum_class=False):
        lines = []
        i = 0
        while i < len(statements):
            node = statements[i]
            if isinstance(node, ast.FunctionDef):
                group = [node]
                while (
                    i + 1 < len(statements)
                    and isinstance(statements[i + 1], ast.FunctionDef)
                    and (statements[i + 1].name == node.name)
                ):
                    i += 1
                    group.append(statements[i])
                lines += self.function_lines(prefix + node.name, group, indent, enum_class)
            elif isinstance(node, ast.ClassDef):
                lines += self.class_lines(node, indent)
            elif isinstance(node, ast.AnnAssign):
                lines += self.attribute_lines(node, prefix, indent, enum_class)
            elif isinstance(node, ast.Expr) and isinstance(node.value, ast.Constant):
                pass  # the generated docstring: replaced by ours
            else:
                lines.append(indent + ast.unparse(node))
            i += 1
        return lines

    def attribute_lines(self, node, prefix, indent, enum_class):
        name = node.target.id
        if (prefix + name) in rules.ATTRIBUTE_ANNOTATIONS:
            node.annotation = ast.parse(rules.ATTRIBUTE_ANNOTATIONS[prefix + name], mode="eval").body
        if f"{ast.unparse(node.target)}: {ast.unparse(node.annotation)}" == rules.UNHASHABLE:
            return [indent + rules.UNHASHABLE + rules.UNHASHABLE_IGNORE]
        lines = [indent + ast.unparse(node)]
        if name.startswith("__"):
            return lines
        class_name = prefix.rstrip(".")
        if enum_class and ast.unparse(node.annotation) == f"typing.ClassVar[{class_name}]":
            text = self.enum_member_doc(class_name, name)
        else:
            text = self.doc(prefix + name)
        if text:
            lines += docstring_lines(text, indent)
        return lines

    def class_lines(self, node, indent):
        enum_class = any(isinstance(s, ast.AnnAssign) and ast.unparse(s.target) == "__members__" for s in node.body)
        bases = f"({', '.join(ast.unparse(b) for b in node.bases)})" if node.bases else ""
        lines = [f"{indent}class {node.name}{bases}:"]
        text = self.doc(node.name)
        if text:
            lines += docstring_lines(text, indent + INDENT)
        lines += self.body_lines(node.body, node.name + ".", indent + INDENT, enum_class)
        for qualname in [q for q in self.added if q.startswith(node.name + ".")]:
            text = self.added.pop(qualname)
            self.signatures[qualname] = (text,)  # written as it stands
            lines += self.function_lines(qualname, [parse_signature(text)], indent + INDENT)
        return lines

    def text(self):
        lines = [rules.HEADER.rstrip("\n")]
        module_doc = self.doc("")
        if module_doc:
            lines += docstring_lines(module_doc, "")
        lines += self.body_lines(self.tree.body, "", "")
        text = "\n".join(lines) + "\n"
        for line in rules.ADDED_IMPORTS.get(self.name, ()):
            text = text.replace(
                "from __future__ import annotations\n", f"from __future__ import annotations\n{line}\n", 1
            )
        # A submodule by its full name: the stub is also read on its own (pdoc), outside any package.
        text = re.sub(r"^from \. import (\w+)$", rf"from {self.name} import \1", text, flags=re.MULTILINE)
        if "numpy.typing" in text and "import numpy.typing\n" not in text:
            text = text.replace("import numpy\n", "import numpy\nimport numpy.typing\n", 1)
        self.check_all_rules_used()
        return text

    def write_only_property(self, qualname):
        """pybind11-stubgen leaves write-only properties out of the stubs: their text is shown at run time only."""
        owner, _, member = qualname.rpartition(".")
        value = vars(getattr(self.runtime, owner, None) or object).get(member)
        return isinstance(value, property) and value.fget is None

    def check_all_rules_used(self):
        unused_docs = [q for q in set(self.docs) - self.used_docs if not self.write_only_property(q)]
        unused = [*self.names, *self.signatures, *self.added, *unused_docs]
        if unused:
            raise StaleRule(f"{self.name}: rules or docstrings name what the module does not have: {sorted(unused)}")


# pybind11-stubgen reads the modules as pybind11 made them: with the run-time docstrings left unset, it sees
# pybind11's own signatures (the rules here correct those), and properties as fields where pybind11 makes them so.
BARE_STUBGEN = """
import runpy, sys
import _renderer_docs
_renderer_docs.runtime_docstrings = lambda module, name: []
sys.argv[0] = "pybind11_stubgen"
runpy.run_module("pybind11_stubgen", run_name="__main__", alter_sys=True)
"""


def enum_locations(modules):
    """pybind11-stubgen's `--enum-class-locations` for every enumeration of the modules, so that defaults
    naming a member resolve (the stubs then write them as `...`)."""
    arguments = []
    for name in modules:
        module = importlib.import_module(name)
        for attribute, value in vars(module).items():
            if isinstance(value, type) and hasattr(value, "__members__") and value.__module__.startswith(name):
                arguments += ["--enum-class-locations", f"{attribute}:{name}"]
    return arguments


def raw_stub(folder, module):
    """pybind11-stubgen writes a module as `name.pyi`, a package as `name/__init__.pyi`."""
    single = folder / f"{module}.pyi"
    return single if single.exists() else folder / module / "__init__.pyi"


def generate(output, modules=rules.MODULES):
    output.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as raw:
        subprocess.run(
            [sys.executable, "-c", BARE_STUBGEN, *modules, "--output-dir", raw, *enum_locations(modules),
             "--exit-code"],
            check=True, capture_output=True,
        )  # fmt: skip
        missing = []
        for name in modules:
            module = Module(name, raw_stub(Path(raw), name).read_text())
            (output / f"{name}.pyi").write_text(module.text())
            missing += [f"{name}.{q}" if q else name for q in module.missing_docs]
    if missing:
        print("no docstring in stubs/docs.py for:\n  " + "\n  ".join(missing), file=sys.stderr)
    return missing


if __name__ == "__main__":
    generate(Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent)
