"""A new user's tasks one step past a textured mesh, each written twice: with renderer_bindings and
renderer_draw (`<task>_ours.py`) and with moderngl (`<task>_moderngl.py`).

Each script renders its task headless and saves the picture, rows from the top, as a NumPy file named by
its first argument. The runner counts each side's lines (neither blank nor comment lines), renders both in
fresh interpreters and checks that every picture is bit-identical. moderngl belongs in the bench venv only
(`make bench` installs it).

    python bench/parity/run.py [task ...]
"""

import argparse
import io
import os
import re
import subprocess
import sys
import tempfile
import tokenize
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
TASKS = ["gbuffer", "shadow_map", "particles", "skybox", "volume", "picking", "instancing"]


def code_lines(path):
    """Lines holding code: blank lines, comment lines and docstring-only lines do not count."""
    source = Path(path).read_text()
    counted = set()
    previous = None
    for token in tokenize.generate_tokens(io.StringIO(source).readline):
        if token.type in (tokenize.COMMENT, tokenize.NL):
            continue
        if token.type == tokenize.ENDMARKER:
            break
        # A string standing alone as a statement is a docstring.
        statement_start = previous is None or previous.type in (tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT)
        is_docstring = token.type == tokenize.STRING and statement_start
        if token.type not in (tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT) and not is_docstring:
            counted.update(range(token.start[0], token.end[0] + 1))
        previous = token
    return len(counted)


def render(script, folder):
    """The picture `script` saves, or the last line of its error."""
    out = Path(folder) / (script.stem + ".npy")
    env = dict(os.environ, PYOPENGL_PLATFORM="egl", RENDERER_LOG_LEVEL="warning")
    result = subprocess.run(
        [sys.executable, str(script), str(out)], capture_output=True, text=True, env=env, timeout=300
    )
    if result.returncode != 0:
        lines = result.stderr.strip().splitlines()
        return lines[-1] if lines else f"exit {result.returncode}"
    return np.load(out)


def compare(task, folder):
    ours, theirs = HERE / f"{task}_ours.py", HERE / f"{task}_moderngl.py"
    row = {"task": task, "ours": code_lines(ours), "moderngl": code_lines(theirs)}
    if re.search(r"^\s*(import|from)\s+(ctypes|OpenGL)\b", ours.read_text(), re.MULTILINE):
        row["result"] = "ours imports another GL library"
        return row
    pictures = [render(ours, folder), render(theirs, folder)]
    errors = [p for p in pictures if isinstance(p, str)]
    if errors:
        row["result"] = "not rendered: " + " | ".join(errors)
    elif pictures[0].shape != pictures[1].shape or pictures[0].dtype != pictures[1].dtype:
        row["result"] = (
            f"different pictures: {pictures[0].shape} {pictures[0].dtype} against "
            f"{pictures[1].shape} {pictures[1].dtype}"
        )
    else:
        differing = int(np.count_nonzero(np.any(pictures[0] != pictures[1], axis=-1)))
        blank = bool(np.all(pictures[0] == pictures[0].reshape(-1, pictures[0].shape[-1])[0]))
        row["result"] = (
            "bit-identical"
            if differing == 0 and not blank
            else ("blank picture" if blank else f"{differing} pixels differ")
        )
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tasks", nargs="*", help=f"some of {', '.join(TASKS)} (default: all)")
    parser.add_argument("--count-only", action="store_true", help="count lines, render nothing")
    args = parser.parse_args()
    unknown = set(args.tasks) - set(TASKS)
    if unknown:
        parser.error(f"unknown tasks {sorted(unknown)}: choose from {', '.join(TASKS)}")
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for task in args.tasks or TASKS:
            if args.count_only:
                rows.append(
                    {
                        "task": task,
                        "ours": code_lines(HERE / f"{task}_ours.py"),
                        "moderngl": code_lines(HERE / f"{task}_moderngl.py"),
                        "result": "not rendered",
                    }
                )
            else:
                rows.append(compare(task, folder))
    print(f"{'task':<12} {'ours':>5} {'moderngl':>9}  result")
    for row in rows:
        print(f"{row['task']:<12} {row['ours']:>5} {row['moderngl']:>9}  {row['result']}")
    ours, theirs = sum(r["ours"] for r in rows), sum(r["moderngl"] for r in rows)
    print(f"{'total':<12} {ours:>5} {theirs:>9}  ours {'<' if ours < theirs else '>='} moderngl")
    identical = all(r["result"] == "bit-identical" for r in rows)
    return 0 if (ours < theirs and (identical or args.count_only)) else 1


if __name__ == "__main__":
    sys.exit(main())
