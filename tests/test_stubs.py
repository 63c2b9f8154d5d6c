"""The type stubs: generated from the built modules, installed with them, and useful to a type checker."""

import ast
import importlib
import importlib.util
import json
import re
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import run_python

ROOT = Path(__file__).resolve().parent.parent
STUBS = ROOT / "stubs"
sys.path.insert(0, str(STUBS))

import _renderer_docs  # noqa: E402
import rules  # noqa: E402
from rules import MODULES  # noqa: E402

TYPING = Path(__file__).resolve().parent / "typing"
MARKER = re.compile(r"  # E: (?P<code>[a-z-]+)$")
ERROR = re.compile(r"^(?P<file>[^:]+):(?P<line>\d+): error: .*  \[(?P<code>[a-z-]+)\]$")
WRONG_CALLS = "# ---- wrong calls"
# How the runtime refuses a wrong call: an ordinary Python exception, never a crash.
RUNTIME_REFUSALS = {"TypeError", "ValueError", "RuntimeError", "AttributeError"}


def installed_stubs():
    spec = importlib.util.find_spec("renderer_bindings")
    site = Path(spec.origin).parent
    return [site / f"{module}-stubs" / "__init__.pyi" for module in ("renderer_bindings", "zentrova")]


def test_committed_stubs_match_the_built_modules(tmp_path):
    pytest.importorskip("pybind11_stubgen")
    subprocess.run([sys.executable, str(STUBS / "generate.py"), str(tmp_path)], check=True)
    for module in MODULES:
        generated = (tmp_path / f"{module}.pyi").read_text()
        committed = (STUBS / f"{module}.pyi").read_text()
        assert generated == committed, f"stubs/{module}.pyi is stale: run `python stubs/generate.py`"


@pytest.fixture(scope="module")
def mypy_output():
    """One strict mypy run over the examples and both probes (a run costs seconds): its report, by line."""
    pytest.importorskip("mypy")
    if not all(path.exists() for path in installed_stubs()):
        pytest.skip("the modules were not installed with their stubs (pip install .)")
    checked = [ROOT / "examples", TYPING / "documented_calls.py", TYPING / "wrong_calls.py"]
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental", "--strict", *map(str, checked)],
        capture_output=True,
        text=True,
    )
    # Exit status 1 is "errors found" (the wrong calls make some); anything else means mypy itself failed.
    assert result.returncode in (0, 1) and result.stdout.rstrip().splitlines()[-1].startswith(("Found", "Success")), (
        result.stdout + result.stderr
    )
    # An error in any other file (the installed stubs themselves) fails every check that reads this report.
    everywhere = [line for line in result.stdout.splitlines() if ": error: " in line]
    assert errors_in(result.stdout, *checked) == everywhere, result.stdout
    return result.stdout


def errors_in(output, *paths):
    """The error lines mypy reported for these files or the files under these folders."""
    return [
        line
        for line in output.splitlines()
        if ": error: " in line and any(Path(line.split(":")[0]).resolve().is_relative_to(path) for path in paths)
    ]


@pytest.mark.slow
def test_examples_type_check_with_the_installed_stubs(mypy_output):
    assert errors_in(mypy_output, ROOT / "examples") == []


def expected_errors(path):
    """{line number: error code} of the lines marked `# E: <code>`."""
    lines = path.read_text().splitlines()
    return {number: MARKER.search(line)["code"] for number, line in enumerate(lines, 1) if MARKER.search(line)}


def reported_errors(output, path):
    matches = [m for m in map(ERROR.match, output.splitlines()) if m]
    return sorted((int(m["line"]), m["code"]) for m in matches if Path(m["file"]).name == path.name)


@pytest.mark.slow
def test_documented_calls_type_check(mypy_output):
    assert errors_in(mypy_output, TYPING / "documented_calls.py") == []


def test_documented_calls_run():
    result = run_python(f"import runpy; runpy.run_path({str(TYPING / 'documented_calls.py')!r})")
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.slow
def test_each_wrong_call_is_reported_on_its_own_line_and_nothing_else(mypy_output):
    probe = TYPING / "wrong_calls.py"
    expected = expected_errors(probe)
    assert len(expected) >= 20
    assert reported_errors(mypy_output, probe) == sorted(expected.items()), mypy_output


def test_each_wrong_call_also_fails_at_run_time():
    """The stubs refuse nothing the runtime accepts: every marked statement raises on its own."""
    probe = TYPING / "wrong_calls.py"
    result = run_python(
        f"""
        import json
        path = {str(probe)!r}
        source = open(path).read()
        setup = source.partition("{WRONG_CALLS}")[0]
        namespace = {{"__name__": "wrong_calls"}}
        exec(compile(setup, path, "exec"), namespace)
        outcomes = {{}}
        for number, line in enumerate(source.splitlines(), 1):
            if number > setup.count("\\n") and "  # E:" in line:
                try:
                    exec(compile(line.split("  # E:")[0], path, "exec"), namespace)
                    outcomes[number] = None
                except Exception as error:
                    outcomes[number] = type(error).__name__
        print(json.dumps(outcomes))
        """
    )
    assert result.returncode == 0, result.stderr
    outcomes = {int(line): error for line, error in json.loads(result.stdout.splitlines()[-1]).items()}
    assert sorted(outcomes) == sorted(expected_errors(probe))
    assert {line: error for line, error in outcomes.items() if error not in RUNTIME_REFUSALS} == {}


# ---------------------------------------------------------------- stub signatures against the runtime

FORM = re.compile(r"^(?:\d+\. )?(\w+)\((.*)\)(?: -> .*)?$")
PARAMETER = re.compile(r"(?:^|, )(\*{0,2}\w+)(?=: |=|$)")


def runtime_forms(function):
    """The parameter names of each form pybind11 lists in the function's __doc__, self left out."""
    forms = []
    for line in _renderer_docs.split_docstring(function.__doc__)[0]:
        match = FORM.match(line)
        if match and match[2] != "*args, **kwargs":
            parameters = re.sub(r"\[[^\]]*\]", "", match[2])
            # A typed call form marks what pybind11 leaves unnamed as positional only (`/`): those names
            # were `argN` at run time (the form replaced pybind11's line only then).
            unnamed, _, named = parameters.rpartition(", /")
            positional = [name for name in PARAMETER.findall(unnamed) if name != "self"]
            names = [f"arg{i}" for i in range(len(positional))] + PARAMETER.findall(named)
            # `*args` is no parameter a caller names (stub_forms leaves it out too).
            forms.append([name for name in names if name != "self" and not name.startswith("*")])
    return forms


def stub_forms(module):
    """{(class name or "", function name): [[(parameter, positional only), ...] per form]} of a stub."""
    forms = {}
    tree = ast.parse((STUBS / f"{module}.pyi").read_text())
    for owner, body in [("", tree.body)] + [(n.name, n.body) for n in tree.body if isinstance(n, ast.ClassDef)]:
        for node in body:
            decorators = {ast.unparse(d) for d in getattr(node, "decorator_list", [])}
            if isinstance(node, ast.FunctionDef) and not decorators & {"property", f"{node.name}.setter"}:
                params = [(p.arg, True) for p in node.args.posonlyargs] + [
                    (p.arg, False) for p in [*node.args.args, *node.args.kwonlyargs]
                ]
                forms.setdefault((owner, node.name), []).append([p for p in params if p[0] != "self"])
    return forms


@pytest.mark.parametrize("module", MODULES)
def test_stub_parameters_are_the_runtimes_by_position_and_by_keyword(module):
    """A parameter the stub lets a caller name is named so at run time; one the runtime leaves unnamed
    (`argN`, positional only) is positional only in the stub."""
    runtime = importlib.import_module(module)
    added = set(rules.ADDED_MEMBERS.get(module, {}))
    mismatched = []
    for (owner, name), forms in stub_forms(module).items():
        if f"{owner}.{name}" in added:
            continue
        function = getattr(getattr(runtime, owner) if owner else runtime, name)
        expected = runtime_forms(function)
        shown = [[(n, positional) for n, positional in form] for form in forms]
        if len(expected) != len(shown) or any(len(a) != len(b) for a, b in zip(expected, shown)):
            mismatched.append((owner, name, expected, shown))
            continue
        for names, form in zip(expected, shown):
            for runtime_name, (stub_name, positional_only) in zip(names, form):
                unnamed = re.fullmatch(r"arg\d+", runtime_name) is not None
                if positional_only != unnamed or (not unnamed and stub_name != runtime_name):
                    mismatched.append((owner, name, runtime_name, stub_name))
    assert mismatched == []


# ---------------------------------------------------------------- GL constants by name: the C++ tables' names

# How each list of names in the stubs' Literal types reaches its C++ table: a call given the name `{name}`.
CONSTANT_CALLS = {
    "COMPARE_FUNCTIONS": "rd.set_depth_test(True, func={name!r})",
    "BLEND_FACTORS": "rd.set_blend(True, src={name!r})",
    "BLEND_EQUATIONS": "rd.set_blend(True, equation={name!r})",
    "CULL_FACES": "rd.set_cull_face(True, face={name!r})",
    "FRONT_FACES": "rd.set_cull_face(True, front={name!r})",
    "POLYGON_MODES": "rd.set_polygon_mode({name!r})",
    "STENCIL_OPERATIONS": "rd.set_stencil(True, fail={name!r})",
    "MIN_FILTERS": "texture.min_filter = {name!r}",
    "MAG_FILTERS": "texture.mag_filter = {name!r}",
    "WRAP_MODES": "texture.wrap = {name!r}",
    "BARRIERS": "rd.memory_barrier({name!r})",
    "QUERY_KINDS": "rd.Query({name!r})",
    "BUFFER_BINDINGS": "rd.Buffer(size=16).bind_base({name!r}, 0)",
    "TEXTURE_FORMATS": "rd.Texture2D.empty(4, 4, {name!r})",
}
UNKNOWN = "no_such_name"


@pytest.fixture(scope="module")
def refusals():
    """{list name: the message of the call given a name it does not know}, from one child with a 4.3 context."""
    calls = {key: call.format(name=UNKNOWN) for key, call in CONSTANT_CALLS.items()}
    result = run_python(
        f"""
        import json
        import numpy as np
        import renderer_bindings as rb
        import renderer_draw as rd

        config = rb.WindowConfig()
        config.backend = rb.WindowBackend.TYPE_EGL
        config.gl_version_major, config.gl_version_minor = 4, 3
        window = rb.Window(config)
        texture = rd.Texture2D(np.zeros((2, 2, 4), np.uint8))
        messages = {{}}
        for key, call in {calls!r}.items():
            try:
                exec(call)
                messages[key] = None
            except ValueError as error:
                messages[key] = str(error)
        print(json.dumps(messages))
        """
    )
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout.splitlines()[-1])


@pytest.mark.parametrize("key", CONSTANT_CALLS)
def test_literal_names_are_the_cpp_tables(refusals, key):
    """The names a Literal admits are those the C++ table accepts, in its order: a name added in C++ fails
    here until the stubs admit it."""
    import _renderer_docs.renderer_draw_table as table

    message = refusals[key]
    assert message is not None, f"{CONSTANT_CALLS[key]} accepted {UNKNOWN!r}"
    # The names as the message lists them: quoted, or (pixel formats) a plain list after "one of".
    quoted = re.findall(r"'(\w+)'", message)
    listed = (
        [name for name in quoted if name != UNKNOWN] if len(quoted) > 1 else message.split("one of ")[-1].split(", ")
    )
    assert listed == list(getattr(table, key))
