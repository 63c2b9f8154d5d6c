"""The dataset example: scenes rendered on two local Dask workers into colour, 16-bit depth and instance PNGs
and per-frame JSON, checked against the renderer's own output for the same camera."""

import json
import sys
from pathlib import Path

import numpy as np
import pytest

from conftest import run_python

ROOT = Path(__file__).resolve().parent.parent
EXAMPLE = ROOT / "examples" / "scene_dataset.py"

pytest.importorskip("trimesh")
pytest.importorskip("distributed")
PIL = pytest.importorskip("PIL.Image")


@pytest.fixture(scope="module")
def dataset(tmp_path_factory):
    out = tmp_path_factory.mktemp("dataset")
    result = run_python(EXAMPLE, out, "--scenes", "2", "--cameras", "3", "--workers", "2", "--size", "64", timeout=600)
    assert result.returncode == 0, f"{result.stdout}\n{result.stderr}"
    return out


@pytest.mark.slow
def test_every_frame_has_its_four_files(dataset):
    for index in range(6):
        for stem in ("color", "depth", "instance"):
            assert (dataset / f"{stem}_{index:05d}.png").is_file()
        assert (dataset / f"frame_{index:05d}.json").is_file()
    assert not list(dataset.glob("*.partial"))


@pytest.mark.slow
def test_depth_pngs_decode_to_the_renderers_depth_within_a_millimetre(dataset):
    sys.path.insert(0, str(EXAMPLE.parent))
    try:
        import scene_dataset
    finally:
        sys.path.remove(str(EXAMPLE.parent))
    import renderer_scene as rs

    jobs = scene_dataset.camera_jobs(2, 3, 64, dataset)
    with rs.Renderer(64, 64) as renderer:
        for job in jobs:
            record = json.loads((dataset / f"frame_{job['index']:05d}.json").read_text())
            depth_png = np.asarray(PIL.open(dataset / f"depth_{job['index']:05d}.png"))
            instance_png = np.asarray(PIL.open(dataset / f"instance_{job['index']:05d}.png"))
            camera = rs.IntrinsicsCamera.from_matrix(record["K"], 64, 64, znear=0.05, zfar=50.0)
            pose = rs.opencv_to_opengl(record["camera_pose_opencv"])
            scene = scene_dataset.build_scene(job["scene"])
            expected = renderer.render(scene, camera, ("depth", "instance"), pose=pose)
            assert np.abs(depth_png * record["depth_scale"] - expected["depth"]).max() <= 0.0005 + 1e-6
            np.testing.assert_array_equal(instance_png, expected["instance"])
            assert {obj["instance_id"] for obj in record["objects"]} >= set(np.unique(instance_png)) - {0}
