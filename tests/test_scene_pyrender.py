"""renderer_scene against pyrender on the same scene and cameras: depth within 1e-4 relative where both draw,
coverage differing in at most 0.1 % of the pixels, and instance ids equal to pyrender's segmentation under the
same node-to-id map. pyrender runs in its own venv (make pyrender-venv), in a child process on EGL; the tests
skip without that venv."""

import json
import math
import os
import subprocess
import textwrap
from pathlib import Path

import numpy as np
import pytest

import renderer_scene as rs

trimesh = pytest.importorskip("trimesh")
ROOT = Path(__file__).resolve().parent.parent
PYRENDER = Path(os.environ.get("RENDERER_PYRENDER_PYTHON", ROOT / ".venv-pyrender" / "bin" / "python"))
WIDTH, HEIGHT = 160, 120

pytestmark = pytest.mark.skipif(not PYRENDER.exists(), reason=f"no pyrender venv at {PYRENDER} (make pyrender-venv)")

PYRENDER_SIDE = textwrap.dedent(
    """
    import json, sys
    import numpy as np
    import pyrender, trimesh
    import pyrender.renderer

    # pyrender draws into 4x multisampled buffers and blits them down, which takes depth from one sample
    # off the pixel centre and averages segmentation colours at edges; compare pixel centres with pixel
    # centres by giving its buffers one sample.
    _storage = pyrender.renderer.glRenderbufferStorageMultisample
    pyrender.renderer.glRenderbufferStorageMultisample = lambda target, samples, *rest: _storage(target, 0, *rest)

    spec = json.load(open(sys.argv[1]))
    scene = pyrender.Scene()
    seg = {}
    for item in spec["objects"]:
        mesh = trimesh.Trimesh(np.array(item["vertices"]), np.array(item["faces"]), process=False)
        node = scene.add(pyrender.Mesh.from_trimesh(mesh, smooth=False), pose=np.array(item["pose"]))
        seg[node] = np.array([item["id"], 0, 0])
    camera = spec["camera"]
    if camera["kind"] == "perspective":
        cam = pyrender.PerspectiveCamera(yfov=camera["yfov"], znear=camera["znear"], zfar=camera["zfar"])
    else:
        cam = pyrender.IntrinsicsCamera(camera["fx"], camera["fy"], camera["cx"], camera["cy"],
                                        znear=camera["znear"], zfar=camera["zfar"])
    scene.add(cam, pose=np.array(camera["pose"]))
    renderer = pyrender.OffscreenRenderer(spec["width"], spec["height"])
    depth = renderer.render(scene, flags=pyrender.RenderFlags.DEPTH_ONLY)
    colour, _ = renderer.render(scene, flags=pyrender.RenderFlags.SEG, seg_node_map=seg)
    np.savez(sys.argv[2], depth=depth, instance=colour[..., 0].astype(np.uint32))
    """
)


def pose(x, y, z, angle=0.0, axis=(0, 1, 0)):
    matrix = trimesh.transformations.rotation_matrix(angle, axis)
    matrix[:3, 3] = x, y, z
    return matrix


def objects():
    quad = trimesh.Trimesh([[-0.6, -0.6, 0], [0.6, -0.6, 0], [0.6, 0.6, 0], [-0.6, 0.6, 0]], [[0, 1, 2], [0, 2, 3]])
    return [
        (1, trimesh.creation.icosphere(subdivisions=3, radius=0.5), pose(-0.7, 0.1, -3.0)),
        (2, trimesh.creation.box((0.6, 0.5, 0.7)), pose(0.6, -0.2, -2.6, 0.6)),
        (3, quad, pose(0.2, 0.5, -3.8, -0.3, (1, 0, 0))),
    ]


CAMERAS = {
    "perspective": {"kind": "perspective", "yfov": math.radians(55), "znear": 0.1, "zfar": 20.0},
    "intrinsics": {"kind": "intrinsics", "fx": 130.0, "fy": 125.0, "cx": 84.0, "cy": 55.0, "znear": 0.1, "zfar": 20.0},
}


def pyrender_render(spec, tmp_path):
    spec_path, out_path = tmp_path / "spec.json", tmp_path / "out.npz"
    spec_path.write_text(json.dumps(spec))
    child = subprocess.run(
        [str(PYRENDER), "-c", PYRENDER_SIDE, str(spec_path), str(out_path)],
        capture_output=True,
        text=True,
        env={**os.environ, "PYOPENGL_PLATFORM": "egl"},
        timeout=300,
    )
    assert child.returncode == 0, child.stderr[-3000:]
    return dict(np.load(out_path))


@pytest.fixture(scope="module")
def renderer():
    with rs.Renderer(WIDTH, HEIGHT) as renderer:
        yield renderer


@pytest.mark.parametrize("camera_kind", list(CAMERAS))
def test_depth_and_instances_agree_with_pyrender(renderer, tmp_path, camera_kind):
    camera_pose = pose(0.1, 0.2, 0.5, 0.1)
    camera = dict(CAMERAS[camera_kind], pose=camera_pose.tolist())
    spec = {
        "width": WIDTH,
        "height": HEIGHT,
        "camera": camera,
        "objects": [
            {"id": ident, "vertices": mesh.vertices.tolist(), "faces": mesh.faces.tolist(), "pose": p.tolist()}
            for ident, mesh, p in objects()
        ],
    }
    theirs = pyrender_render(spec, tmp_path)

    scene = rs.Scene()
    for ident, mesh, p in objects():
        scene.add(rs.Mesh.from_trimesh(mesh), p, instance_id=ident)
    if camera_kind == "perspective":
        ours_camera = rs.PerspectiveCamera(camera["yfov"], znear=camera["znear"], zfar=camera["zfar"])
    else:
        ours_camera = rs.IntrinsicsCamera(
            camera["fx"], camera["fy"], camera["cx"], camera["cy"], znear=camera["znear"], zfar=camera["zfar"]
        )
    ours = renderer.render(scene, ours_camera, ("depth", "instance"), pose=camera_pose)

    both = (ours["depth"] > 0) & (theirs["depth"] > 0)
    assert both.sum() > WIDTH * HEIGHT // 10
    relative = np.abs(ours["depth"][both] - theirs["depth"][both]) / theirs["depth"][both]
    assert relative.max() <= 1e-4
    coverage_differs = (ours["depth"] > 0) != (theirs["depth"] > 0)
    assert coverage_differs.mean() <= 0.001
    np.testing.assert_array_equal(ours["instance"], theirs["instance"])
