"""Upload throughput of VertexBuffer next to a plain NumPy copy of the same array.

A C-contiguous float32 array is handed to GL in place, so its upload should run
at about the speed of one memory copy (the driver's), and the binding layer
should allocate nothing. Arrays of another type or layout are converted once.

    make install && .venv/bin/python bench/bench_buffers.py [--mib 128] [--repeat 7]
"""

import argparse
import time
import tracemalloc

import numpy as np

import renderer_bindings as rb


def best_seconds(call, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def traced_peak_bytes(call):
    """Bytes NumPy allocated during `call` (NumPy reports its buffers to tracemalloc)."""
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        tracemalloc.reset_peak()
        call()
        return max(0, tracemalloc.get_traced_memory()[1] - before)
    finally:
        tracemalloc.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mib", type=int, default=128, help="size of the float32 data in MiB")
    parser.add_argument("--repeat", type=int, default=7, help="runs per case; the best is reported")
    args = parser.parse_args()

    window = rb.Window(64, 64, rb.WindowBackend.TYPE_EGL)
    nbytes = args.mib << 20
    data = np.random.default_rng(1).random(nbytes // 4, dtype=np.float32).reshape(-1, 4)
    layout = rb.BufferLayout([["value", rb.ElementType.FLOAT_4, False]])
    vertex_buffer = rb.VertexBuffer(layout, rb.BufferUsage.DYNAMIC, data)

    def upload(array):
        vertex_buffer.UpdateData(array)
        window.End()  # flush, so the work is not left queued

    fortran = np.asfortranarray(data)
    as_float64 = data.astype(np.float64)
    target = np.empty_like(data)
    target[...] = 0  # touch every page, as the GL buffer's storage already is

    cases = [
        ("numpy copy into an existing array", lambda: np.copyto(target, data)),
        ("numpy copy into a new array (np.copy)", lambda: np.copy(data)),
        ("UpdateData, float32 C-contiguous", lambda: upload(data)),
        ("VertexBuffer(), float32 C-contiguous", lambda: rb.VertexBuffer(layout, rb.BufferUsage.STATIC, data)),
        ("UpdateData, float32 Fortran order", lambda: upload(fortran)),
        ("UpdateData, float64 (converted)", lambda: upload(as_float64)),
    ]

    print(
        f"{args.mib} MiB of float32 ({data.shape[0]} x {data.shape[1]}), best of {args.repeat}, "
        f"backend {window.backend.name}"
    )
    print(f"{'case':40s} {'GB/s':>8s} {'ms':>8s} {'bytes allocated by NumPy':>25s}")
    for name, call in cases:
        seconds = best_seconds(call, args.repeat)
        print(f"{name:40s} {nbytes / seconds / 1e9:8.2f} {seconds * 1e3:8.1f} {traced_peak_bytes(call):25d}")


if __name__ == "__main__":
    main()
