"""Typed textures and single-channel readback beside moderngl, in one process.

    python bench/bench_textures.py [--rounds N] [--side N]

Rows: reading one float per pixel from an r32f RenderTarget (read_into a preallocated array) against
moderngl's read_into of an R32F framebuffer, for each order of rows in memory, and uploading a 2048 × 2048 rgba32f image into a new texture
and into an existing one. Each figure is a median over interleaved rounds; each row prints whether its goal
is met. moderngl runs on its own standalone EGL context; our window's Begin() makes ours current again.
"""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import numpy as np  # noqa: E402
from run import Row, gbps, medians, print_table, wall  # noqa: E402


class Contexts:
    def __init__(self):
        import moderngl

        import renderer_bindings as rb

        self.mgl = moderngl.create_standalone_context(backend="egl")
        self.window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
        self.window.Begin()

    def ours(self):
        return self.Switch(self.window.Begin, self.window.Begin)

    def moderngl(self):
        return self.Switch(self.mgl.__enter__, self.window.Begin)

    class Switch:
        def __init__(self, enter, leave):
            self.enter, self.leave = enter, leave

        def __enter__(self):
            self.enter()

        def __exit__(self, *exc):
            self.leave()
            return False


def readback_rows(contexts, rounds, side):
    import renderer_draw as rd

    target = rd.RenderTarget(side, side, color_format="r32f", depth=False)
    target.clear_color = (0.5, 0.0, 0.0, 0.0)
    with target:
        pass
    # Each pair writes into the same array, so that where its pages happen to lie favours neither side.
    top_first_out, gl_order = np.empty((side, side), np.float32), np.empty((side, side), np.float32)
    with contexts.moderngl():
        mgl = contexts.mgl
        fbo = mgl.framebuffer(color_attachments=[mgl.renderbuffer((side, side), 1, dtype="f4")])
        fbo.use()
        mgl.clear(0.5, 0.0, 0.0, 0.0)
        fbo.read_into(gl_order, components=1, dtype="f4")
    assert (gl_order == 0.5).all()
    target.read_into(top_first_out)
    target.read_into(gl_order[::-1])
    assert (top_first_out == 0.5).all() and (gl_order == 0.5).all()
    namespace = dict(
        np=np, target=target, top_first_out=top_first_out, gl_order=gl_order, gl_view=gl_order[::-1], fbo=fbo
    )
    mgl_read = "fbo.read_into(gl_order, components=1, dtype='f4')"
    cases = {
        "ours view": wall("target.read_into(gl_view)", namespace, contexts.ours),
        "moderngl": wall(mgl_read, namespace, contexts.moderngl),
        "ours": wall("target.read_into(top_first_out)", namespace, contexts.ours),
        "moderngl flipped": wall(f"{mgl_read}; np.copyto(top_first_out, gl_order[::-1])", namespace, contexts.moderngl),
    }
    t = medians(cases, rounds, target_seconds=0.02)
    same_order = t["moderngl"] / t["ours view"]
    top_first = t["moderngl flipped"] / t["ours"]
    return [
        Row(
            f"read one float per pixel, r32f {side} × {side}",
            gbps(gl_order.nbytes, t["ours view"]),
            f"moderngl read_into {gbps(gl_order.nbytes, t['moderngl'])}",
            same_order,
            "≥ 0.90 × moderngl (throughput)",
            same_order >= 0.9,
            "both write the rows bottom to top in memory, GL's order: ours read_into(out[::-1]), a row-reversed\n"
            "view that shows them top to bottom; moderngl: R32F renderbuffer, fbo.read_into(out)",
        ),
        Row(
            "  … rows top to bottom in a C-contiguous array",
            gbps(gl_order.nbytes, t["ours"]),
            f"moderngl + flip {gbps(gl_order.nbytes, t['moderngl flipped'])}",
            top_first,
            "≥ 0.90 × moderngl (throughput)",
            top_first >= 0.9,
            "ours: read_into(out), the driver reverses the rows as it copies; moderngl: read_into, then\n"
            f"np.copyto(out, rows[::-1]); against moderngl's read_into alone {t['moderngl'] / t['ours']:.2f}",
        ),
    ]


def upload_rows(contexts, rounds, side=2048):
    import renderer_draw as rd

    image = np.random.default_rng(5).random((side, side, 4), dtype=np.float32)
    with contexts.moderngl():
        existing_mgl = contexts.mgl.texture((side, side), 4, image.tobytes(), dtype="f4")
    existing = rd.Texture2D(image)
    namespace = dict(rd=rd, image=image, mgl=contexts.mgl, existing=existing, existing_mgl=existing_mgl)
    cases = {
        "new ours": wall("rd.Texture2D(image)", namespace, contexts.ours),
        "new moderngl": wall(
            f"mgl.texture(({side}, {side}), 4, image, dtype='f4').release()", namespace, contexts.moderngl
        ),
        "write ours": wall("existing.write(image)", namespace, contexts.ours),
        "write moderngl": wall("existing_mgl.write(image)", namespace, contexts.moderngl),
    }
    t = medians(cases, rounds, target_seconds=0.05)
    rows = []
    for kind, what in (("new", "a new texture"), ("write", "an existing texture (write)")):
        ratio = t[f"{kind} moderngl"] / t[f"{kind} ours"]
        rows.append(
            Row(
                f"upload {side} × {side} rgba32f into {what}",
                gbps(image.nbytes, t[f"{kind} ours"]),
                f"moderngl {gbps(image.nbytes, t[f'{kind} moderngl'])}",
                ratio,
                "≥ 0.90 × moderngl (throughput)",
                ratio >= 0.9,
            )
        )
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=15, help="interleaved rounds per figure")
    parser.add_argument("--side", type=int, default=1024, help="side of the r32f target read back")
    args = parser.parse_args()
    contexts = Contexts()
    rows = readback_rows(contexts, args.rounds, args.side) + upload_rows(contexts, args.rounds)
    print_table(rows)
    missed = sum(not r.met for r in rows)
    print(f"\n{len(rows) - missed} of {len(rows)} goals met")


if __name__ == "__main__":
    main()
