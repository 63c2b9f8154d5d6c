"""The current-context check with Mesa's private query and with EGL's public one.

Every Begin() and every use of a GL object first asks whether its window's context is current.
Where Mesa's libglapi.so.0 is loaded the library asks Mesa's _glapi_get_context, a read of a
thread-local variable, instead of eglGetCurrentContext, which goes through libglvnd and a
getpid() system call per query. RENDERER_MESA_CONTEXT_QUERY=0 turns the shortcut off.

Goal: the shortcut is kept only while it saves time on the calls that check most often: uniform
setters and binds (one check each, little other work). The two ways run in separate interpreters,
taking turns, and each figure is the median over the runs of the CPU time per call of the calling
thread. Which query a run used is read from the library's own debug log.

    make bench
    python bench/bench_current_context.py [--runs 9]
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import textwrap

CHILD = textwrap.dedent(
    """
    import json, sys, time, timeit
    sys.path.insert(0, {tests!r})
    import numpy as np
    import renderer_bindings as rb
    from glsl import UNIFORMS_VERTEX, WHITE_FRAGMENT

    window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
    window.Begin()
    program = rb.Program("bench", UNIFORMS_VERTEX, WHITE_FRAGMENT)
    layout = rb.BufferLayout([["p", rb.ElementType.FLOAT_2, False]])
    buffer = rb.VertexBuffer(layout, rb.BufferUsage.STATIC, np.zeros(8, np.float32))
    calls = {{
        "Program.SetFloat": "program.SetFloat('u_float', 0.5)",
        "Program.SetInt": "program.SetInt('u_int', 3)",
        "VertexBuffer.Bind": "buffer.Bind()",
    }}
    figures = {{}}
    for name, stmt in calls.items():
        timer = timeit.Timer(stmt, globals=globals(), timer=time.thread_time)
        timer.timeit(20_000)
        figures[name] = min(timer.repeat(5, 100_000)) / 100_000
    print(json.dumps(figures))
    """
)

PATH = re.compile(r"current-context check: (.*)$", re.MULTILINE)


def run(mesa_query, tests):
    env = dict(os.environ, RENDERER_LOG_LEVEL="debug", RENDERER_MESA_CONTEXT_QUERY=mesa_query)
    result = subprocess.run(
        [sys.executable, "-c", CHILD.format(tests=tests)], capture_output=True, text=True, env=env, check=True
    )
    used = PATH.findall(result.stderr)
    return json.loads(result.stdout.strip().splitlines()[-1]), used[0] if used else "not logged"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=9, help="interpreters per way, taking turns")
    args = parser.parse_args()
    tests = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "support")
    samples = {"1": [], "0": []}
    used = {}
    for _ in range(args.runs):
        for switch in samples:
            figures, used[switch] = run(switch, tests)
            samples[switch].append(figures)
    print(f"with the shortcut:    {used['1']}")
    print(f"without the shortcut: {used['0']}\n")
    print(f"{'call':<20} {'shortcut':>10} {'EGL only':>10} {'saved':>8}")
    saved = []
    for name in samples["1"][0]:
        fast = statistics.median(run[name] for run in samples["1"]) * 1e9
        slow = statistics.median(run[name] for run in samples["0"]) * 1e9
        saved.append(slow - fast)
        print(f"{name:<20} {fast:>8.0f}ns {slow:>8.0f}ns {slow - fast:>6.0f}ns")
    engaged = used["1"].startswith("Mesa's")
    gains = engaged and min(saved) > 0
    if not engaged:
        verdict = "MISSED: the shortcut does not engage with this driver (see the log line above)"
    elif gains:
        verdict = "met: the shortcut saves time on every call"
    else:
        verdict = "MISSED: the shortcut does not save time here; ask EGL alone"
    print(f"\ngoal: Mesa's query saves time per check: {verdict}")


if __name__ == "__main__":
    main()
