"""The comparison for bench_batch.py: the example's frames as a moderngl user would render them on Dask by hand.

One standalone EGL context per worker process, made on first use and kept in a module global; the jobs cut
by hand into equal chunks, one task each (client.map); frames read back, flipped and written as PNG files
with Pillow, as moderngl's documentation does. The scene is the example's (same geometry, shaders, texture,
matrices, 4x MSAA, clear colour), so both pipelines do the same work per frame.
"""

from pathlib import Path

import numpy as np

_STATE = {}


def _state(size, samples):
    if size not in _STATE:
        import moderngl

        from scene import FRAGMENT_SHADER, VERTEX_SHADER, checkerboard, cube, look_at, perspective

        ctx = moderngl.create_standalone_context(backend="egl")
        program = ctx.program(vertex_shader=VERTEX_SHADER, fragment_shader=FRAGMENT_SHADER)
        vertices, indices = cube()
        vao = ctx.vertex_array(
            program, [(ctx.buffer(vertices.tobytes()), "3f 3f 2f", "a_position", "a_normal", "a_uv")],
            index_buffer=ctx.buffer(indices.tobytes()), index_element_size=4,
        )  # fmt: skip
        texture = ctx.texture((64, 64), 3, checkerboard().tobytes())
        texture.build_mipmaps()
        texture.filter = (moderngl.LINEAR_MIPMAP_LINEAR, moderngl.LINEAR)
        multisampled = ctx.framebuffer(
            ctx.renderbuffer((size, size), samples=samples), ctx.depth_renderbuffer((size, size), samples=samples)
        )
        resolved = ctx.framebuffer(ctx.renderbuffer((size, size)))
        view_projection = perspective(45.0, 1.0, 0.1, 100.0) @ look_at([0, 0, 3], [0, 0, 0], [0, 1, 0])
        program["u_view_projection"].write(view_projection.T.astype("f4").tobytes())
        program["u_light_direction"].value = (-0.4, -0.5, -0.77)
        program["u_tint"].value = (1.0, 1.0, 1.0, 1.0)
        program["u_texture"].value = 0
        _STATE[size] = (ctx, program, vao, texture, multisampled, resolved)
    return _STATE[size]


def _draw(state, pose, clear_color):
    """One frame of the pose into the resolved framebuffer."""
    import moderngl

    from scene import rotation

    ctx, program, vao, texture, multisampled, resolved = state
    multisampled.use()
    multisampled.clear(*clear_color)
    ctx.enable(moderngl.DEPTH_TEST)
    program["u_model"].write(rotation(*pose).T.astype("f4").tobytes())
    texture.use(0)
    vao.render()
    ctx.copy_framebuffer(resolved, multisampled)


def render_chunk(chunk, out, size, samples, clear_color):
    """Renders (index, pose) pairs into out/frame_{index:05d}.png; returns how many."""
    from PIL import Image

    state = _state(size, samples)
    resolved = state[-1]
    for index, pose in chunk:
        _draw(state, pose, clear_color)
        image = Image.frombytes("RGBA", (size, size), resolved.read(components=4))
        image.transpose(Image.Transpose.FLIP_TOP_BOTTOM).save(Path(out) / f"frame_{index:05d}.png")
    return len(chunk)


def render(client, jobs, out, size, samples, clear_color, tasks_per_worker=4):
    """All jobs on the client's cluster in equal chunks, tasks_per_worker per worker; waits for them."""
    workers = len(client.scheduler_info()["workers"])
    chunks = [list(part) for part in np.array_split(np.array(list(enumerate(jobs)), dtype=object),
                                                    workers * tasks_per_worker) if len(part)]  # fmt: skip
    futures = client.map(render_chunk, chunks, out=str(out), size=size, samples=samples, clear_color=clear_color,
                         pure=False)  # fmt: skip
    return sum(client.gather(futures))


def render_chunk_arrays(chunk, size, samples, clear_color):
    """Renders the poses of `chunk` and returns their frames as one (n, size, size, 4) uint8 array, rows
    from the top (GL reads them from the bottom: flipped once for the whole chunk)."""
    state = _state(size, samples)
    resolved = state[-1]
    frames = np.empty((len(chunk), size, size, 4), np.uint8)
    for frame, pose in zip(frames, chunk):
        _draw(state, pose, clear_color)
        resolved.read_into(frame, components=4)
    return np.ascontiguousarray(frames[:, ::-1])


def render_arrays(client, jobs, size, samples, clear_color, tasks_per_worker=4):
    """All jobs on the client's cluster in equal chunks, tasks_per_worker per worker; returns one
    (size, size, 4) uint8 array per job, in job order, in this process."""
    workers = len(client.scheduler_info()["workers"])
    jobs = list(jobs)
    bounds = np.linspace(0, len(jobs), workers * tasks_per_worker + 1).astype(int)
    chunks = [jobs[a:b] for a, b in zip(bounds[:-1], bounds[1:]) if b > a]
    futures = client.map(render_chunk_arrays, chunks, size=size, samples=samples, clear_color=clear_color, pure=False)
    return [frame for frames in client.gather(futures) for frame in frames]
