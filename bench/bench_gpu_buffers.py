"""GPU buffers and one call for many objects, side by side with moderngl and a C floor.

A frame of 1,000 textured objects with per-object transforms: drawn by one rd.multi_draw_indirect (the
transforms in a storage buffer written once per frame), by the same GL calls straight from C (one
glMultiDrawElementsIndirect), and by moderngl's per-object loop (write the transform, vao.render), in five fresh
processes as they come and five with glibc's trim threshold raised. The three frames draw the same pixels,
which are compared. Then rd.Buffer.write and read_into of 64 MiB against
moderngl's Buffer.write and read_into.

    make bench
    python bench/bench_gpu_buffers.py --floor build/bench/bench/floor [--quick]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import types

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import Bench, Row, gbps, medians, ms, print_table, wall  # noqa: E402  (the shared measuring and reporting)

OBJECTS = 1000
SIZE = 256
MIB = 1 << 20

OURS_VERTEX = """#version 430
in vec3 a_position;
in vec2 a_uv;
in int a_object;
layout(std430, binding = 0) readonly buffer Transforms { mat4 transforms[]; };
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = transforms[a_object] * vec4(a_position, 1.0); }
"""
MGL_VERTEX = """#version 330
in vec3 a_position;
in vec2 a_uv;
uniform mat4 u_mvp;
out vec2 v_uv;
void main() { v_uv = a_uv; gl_Position = u_mvp * vec4(a_position, 1.0); }
"""
# texelFetch: both sides sample alike whatever filters their textures default to.
FRAGMENT = """#version 330
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 color;
void main() { color = texelFetch(u_texture, ivec2(v_uv * 15.0), 0); }
"""
QUAD = np.array([[-1, -1, 0, 0, 0], [1, -1, 0, 1, 0], [1, 1, 0, 1, 1], [-1, 1, 0, 0, 1]], np.float32)
QUAD = QUAD * np.array([0.02, 0.02, 1, 1, 1], np.float32)  # about 5 x 5 pixels
INDICES = np.array([0, 1, 2, 0, 2, 3], np.uint32)


class Contexts:
    """moderngl's standalone EGL context, and ours (OpenGL 4.3) current between its batches."""

    def __init__(self):
        import bench_floor
        import moderngl

        import renderer_bindings as rb

        self.floor = bench_floor
        self.mgl = moderngl.create_standalone_context(backend="egl")
        config = rb.WindowConfig()
        config.backend = rb.WindowBackend.TYPE_EGL
        config.width = config.height = SIZE
        config.gl_version_major, config.gl_version_minor = 4, 3
        self.window = rb.Window(config)
        self.window.Begin()
        self.ours = bench_floor.current_egl()

    in_moderngl = Bench.in_moderngl  # moderngl's context for a batch, ours again afterwards


def scene_frames(contexts):
    """The three frames of the scene (ours, C, moderngl), and how many pixels they cover and whether alike."""
    import bench_gpu_floor

    import renderer_bindings as rb
    import renderer_draw as rd

    contexts.window.Begin()
    rng = np.random.default_rng(7)
    matrices = np.tile(np.identity(4, np.float32), (OBJECTS, 1, 1))
    matrices[:, :3, 3] = rng.uniform(-0.95, 0.95, (OBJECTS, 3))
    columns = np.ascontiguousarray(matrices.transpose(0, 2, 1))  # GL's column order, per object
    pixels = rng.integers(0, 256, (16, 16, 4), dtype=np.uint8)

    program = rd.link_program(
        rb.Shader("objects.vertex", rb.ShaderType.VERTEX, OURS_VERTEX),
        rb.Shader("objects.fragment", rb.ShaderType.FRAGMENT, FRAGMENT),
    )
    layout = rb.BufferLayout([["a_position", rb.ElementType.FLOAT_3, False], ["a_uv", rb.ElementType.FLOAT_2, False]])
    vao = rb.VertexArray()
    vao.AddVertexBuffer(rb.VertexBuffer(layout, rb.BufferUsage.STATIC, QUAD))
    ids = np.arange(OBJECTS, dtype=np.int32).view(np.float32)  # an int attribute: the bytes as they are
    vao.AddVertexBuffer(
        rb.VertexBuffer(rb.BufferLayout([["a_object", rb.ElementType.INT_1, False]]), rb.BufferUsage.STATIC, ids), True
    )
    vao.SetIndexBuffer(rb.IndexBuffer(rb.BufferUsage.STATIC, INDICES))
    rd.link_attributes(vao, program)
    texture = rb.Texture(rb.TextureData(pixels))
    transforms = rd.Buffer(columns)
    transforms.bind_base("storage", 0)
    rd.bind_block(program, "Transforms", 0)
    program.SetInt("u_texture", 0)
    commands = np.zeros(OBJECTS, rd.DRAW_ELEMENTS_COMMAND)
    commands["count"] = len(INDICES)
    commands["instance_count"] = 1
    commands["base_instance"] = np.arange(OBJECTS)
    target = rd.RenderTarget(SIZE, SIZE)
    command_buffer = rd.Buffer(commands)
    floor_scene = bench_gpu_floor.Scene(
        target.opengl_id,
        SIZE,
        SIZE,
        program.opengl_id,
        rd.texture_id(texture),
        vao.opengl_id,
        transforms.opengl_id,
        command_buffer.opengl_id,
    )

    def frame_ours():
        with target:
            program.Bind()
            rd.bind_texture(texture, 0)
            transforms.write(columns)
            rd.multi_draw_indirect(vao, rd.Primitive.TRIANGLES, commands)
        contexts.floor.finish()

    def frame_c(kept=command_buffer):  # the scene names the buffer: it must outlive the frames
        bench_gpu_floor.frame(floor_scene, columns, commands, OBJECTS)

    with contexts.in_moderngl():
        ctx = contexts.mgl
        mgl_program = ctx.program(vertex_shader=MGL_VERTEX, fragment_shader=FRAGMENT)
        mgl_vbo = ctx.buffer(QUAD.tobytes())
        mgl_ibo = ctx.buffer(INDICES.tobytes())
        mgl_vao = ctx.vertex_array(mgl_program, [(mgl_vbo, "3f 2f", "a_position", "a_uv")], mgl_ibo)
        mgl_texture = ctx.texture((16, 16), 4, pixels.tobytes())
        mgl_fbo = ctx.simple_framebuffer((SIZE, SIZE))
        mgl_mvp = mgl_program["u_mvp"]
    mgl_columns = list(columns)

    def frame_mgl():
        mgl_fbo.use()
        mgl_fbo.clear()
        mgl_texture.use(0)
        for matrix in mgl_columns:
            mgl_mvp.write(matrix)
            mgl_vao.render()
        ctx.finish()

    # Same pixels: each frame once, read back.
    contexts.window.Begin()
    frame_ours()
    ours = target.read()
    frame_c()
    c_pixels = target.read()
    with contexts.in_moderngl():
        frame_mgl()
        mgl_pixels = np.frombuffer(mgl_fbo.read(components=4), np.uint8).reshape(SIZE, SIZE, 4)[::-1]
    covered = int((ours[:, :, 3] > 0).sum())
    same = np.array_equal(ours, c_pixels) and np.array_equal(ours, mgl_pixels)
    if not same:
        print(
            "warning: the frames differ in",
            int((ours != mgl_pixels).any(axis=2).sum()),
            "pixels (moderngl),",
            int((ours != c_pixels).any(axis=2).sum()),
            "(C)",
        )

    return types.SimpleNamespace(ours=frame_ours, c=frame_c, mgl=frame_mgl, covered=covered, same=same)


def scene_times(contexts, rounds):
    """Seconds per frame of each side in this process, and whether their pixels agree."""
    scene = scene_frames(contexts)
    frame_ours, frame_c, frame_mgl = scene.ours, scene.c, scene.mgl
    t = medians(
        {
            "ours": wall("frame_ours()", dict(frame_ours=frame_ours)),
            "C": wall("frame_c()", dict(frame_c=frame_c)),
            "moderngl": wall("frame_mgl()", dict(frame_mgl=frame_mgl), contexts.in_moderngl),
        },
        rounds,
        target_seconds=0.05,
    )
    contexts.window.Begin()
    return dict(t, covered=scene.covered, same=scene.same)


# The heap a process built up before decides whether glibc hands freed memory at the top of the heap back to
# the kernel (its trim threshold grows after a large block is freed), and with it whether llvmpipe's
# per-frame allocations fault pages in again. So the frame is measured in fresh processes, each as a plain
# run (the allocator as the process found it) and with the threshold raised, and every plain process must
# meet the goals: a median would hide the process that a user's script happens to be.
SCENE_PROCESSES = 5
TUNED = "glibc.malloc.trim_threshold=268435456"


def scene_processes(args, tuned):
    """Each fresh process's frame times, with the allocator as it comes or with the trim threshold raised."""
    command = [sys.executable, os.path.abspath(__file__), "--scene-times", "--rounds", str(args.rounds)]
    if args.floor:
        command += ["--floor", args.floor]
    env = dict(os.environ)
    env.pop("GLIBC_TUNABLES", None)
    if tuned:
        env["GLIBC_TUNABLES"] = TUNED
    runs = []
    for _ in range(SCENE_PROCESSES):
        out = subprocess.run(command, check=True, capture_output=True, text=True, env=env)
        runs.append(json.loads(out.stdout.strip().splitlines()[-1]))
    return runs


def scene_rows(args):
    rows = []
    for tuned in (False, True):
        runs = scene_processes(args, tuned)
        form = "trim threshold raised" if tuned else "plain processes"
        to_c = [run["ours"] / run["C"] for run in runs]
        to_mgl = [run["ours"] / run["moderngl"] for run in runs]
        ours = statistics.median(run["ours"] for run in runs)
        same = all(run["same"] for run in runs)
        rows.append(
            Row(
                f"frame of {OBJECTS:,} textured objects, one rd.multi_draw_indirect ({form})",
                ms(ours),
                f"C {ms(statistics.median(run['C'] for run in runs))}",
                max(to_c),
                "≤ 1.20 × C glMultiDrawElementsIndirect, every process",
                max(to_c) <= 1.2,
                f"each frame: clear, write the transforms (storage buffer), one multi-draw, glFinish; "
                f"{runs[0]['covered']:,} pixels covered, the same in all three frames: {'yes' if same else 'NO'}; "
                f"worst of {SCENE_PROCESSES} fresh processes ({', '.join(f'{r:.2f}' for r in to_c)}); "
                f"ours per process {', '.join(ms(run['ours']) for run in runs)}, "
                f"C {', '.join(ms(run['C']) for run in runs)}",
            )
        )
        rows.append(
            Row(
                "  … against moderngl's per-object loop",
                ms(ours),
                f"moderngl {ms(statistics.median(run['moderngl'] for run in runs))}",
                max(to_mgl),
                "≤ 0.70 × moderngl, every process",
                max(to_mgl) <= 0.7,
                f"moderngl: uniform write + vao.render per object; per process {', '.join(f'{r:.2f}' for r in to_mgl)}",
            )
        )
    return rows


def buffer_rows(contexts, rounds, mib):
    import renderer_draw as rd

    contexts.window.Begin()
    data = np.random.default_rng(11).integers(0, 256, mib * MIB, dtype=np.uint8)
    ours = rd.Buffer(size=data.nbytes)
    out, mgl_out = np.empty_like(data), np.empty_like(data)
    with contexts.in_moderngl():
        theirs = contexts.mgl.buffer(reserve=data.nbytes)
    namespace = dict(ours=ours, theirs=theirs, data=data, out=out, mgl_out=mgl_out)
    t = medians(
        {
            "write": wall("ours.write(data)", namespace),
            "mgl write": wall("theirs.write(data)", namespace, contexts.in_moderngl),
            "read_into": wall("ours.read_into(out)", namespace),
            "mgl read_into": wall("theirs.read_into(mgl_out)", namespace, contexts.in_moderngl),
        },
        rounds,
        target_seconds=0.05,
    )
    np.testing.assert_array_equal(out, data)
    np.testing.assert_array_equal(mgl_out, data)
    rows = []
    for name, peer in (("write", "mgl write"), ("read_into", "mgl read_into")):
        ratio = t[peer] / t[name]
        rows.append(
            Row(
                f"rd.Buffer.{name}, {mib} MiB",
                gbps(data.nbytes, t[name]),
                f"moderngl {gbps(data.nbytes, t[peer])}",
                ratio,
                "≥ 0.90 × moderngl (throughput)",
                ratio >= 0.9,
            )
        )
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--floor", help="folder holding the bench_floor and bench_gpu_floor modules")
    parser.add_argument("--rounds", type=int, default=15, help="interleaved rounds per figure")
    parser.add_argument("--mib", type=int, default=64, help="buffer size for write and read_into")
    parser.add_argument("--quick", action="store_true", help="fewer rounds, for a first look")
    parser.add_argument("--scene-times", action="store_true", help=argparse.SUPPRESS)  # one fresh process's frame
    args = parser.parse_args()
    if args.quick:
        args.rounds = 5
    if args.floor:
        sys.path.insert(0, os.path.abspath(args.floor))
    if args.scene_times:
        print(json.dumps(scene_times(Contexts(), args.rounds)))
        return
    scene = scene_rows(args)
    contexts = Contexts()
    with contexts.in_moderngl():
        info = contexts.mgl.info
    print(
        f"GL: {info['GL_RENDERER']}, {info['GL_VERSION']}; load average {os.getloadavg()[0]:.1f} on "
        f"{os.cpu_count()} cores; medians of {args.rounds} interleaved rounds\n"
    )
    rows = scene + buffer_rows(contexts, args.rounds, args.mib)
    print_table(rows)
    missed = sum(not r.met for r in rows)
    print(f"\n{len(rows) - missed} of {len(rows)} goals met")


if __name__ == "__main__":
    main()
