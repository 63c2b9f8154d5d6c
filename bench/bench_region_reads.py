"""Region reads against whole reads, in one process.

    python bench/bench_region_reads.py [--rounds N] [--side N]

Rows: read(rect=(x, y, 1, 1)) of an rgba8 RenderTarget of side × side pixels against its whole read(), and
the same for a Texture2D of that size. Each figure is a median over interleaved rounds; each row prints whether its goal is met.
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from run import Row, medians, ns, print_table, wall  # noqa: E402

GOAL = 100.0


def region_rows(rounds, side):
    import renderer_bindings as rb
    import renderer_draw as rd

    window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
    window.Begin()
    target = rd.RenderTarget(side, side, depth=False)
    target.clear_color = (0.25, 0.5, 0.75, 1.0)
    with target:
        pass
    texture = rd.Texture2D.empty(side, side, "rgba8")
    namespace = dict(target=target, texture=texture, x=side // 3, y=side // 2)
    cases = {
        "target pixel": wall("target.read(rect=(x, y, 1, 1))", namespace),
        "target whole": wall("target.read()", namespace),
        "texture pixel": wall("texture.read(rect=(x, y, 1, 1))", namespace),
        "texture whole": wall("texture.read()", namespace),
    }
    assert list(target.read(rect=(1, 2, 1, 1))[0, 0]) == [64, 128, 191, 255]
    t = medians(cases, rounds, target_seconds=0.05)
    rows = []
    for kind, what in (("target", "RenderTarget.read"), ("texture", "Texture2D.read")):
        ratio = t[f"{kind} whole"] / t[f"{kind} pixel"]
        rows.append(
            Row(
                f"{what}(rect=(x, y, 1, 1)), rgba8 {side} × {side}",
                ns(t[f"{kind} pixel"]),
                f"whole read {ns(t[f'{kind} whole'])}",
                ratio,
                f"≥ {GOAL:.0f} × faster than the whole read",
                ratio >= GOAL,
            )
        )
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7, help="interleaved rounds per figure")
    parser.add_argument("--side", type=int, default=4096, help="side of the target and texture")
    args = parser.parse_args()
    rows = region_rows(args.rounds, args.side)
    print_table(rows)
    missed = sum(not r.met for r in rows)
    print(f"\n{len(rows) - missed} of {len(rows)} goals met")


if __name__ == "__main__":
    main()
