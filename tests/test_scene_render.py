"""renderer_scene's Renderer: each output against what the scene's geometry says it must be, many views against
the per-view loop, poses updated in place, and bad requests refused before drawing."""

import math

import numpy as np
import pytest

import renderer_scene as rs
from conftest import scene_renderer

WIDTH, HEIGHT = 64, 48


@pytest.fixture(scope="module")
def renderer():
    yield from scene_renderer(WIDTH, HEIGHT)


def translation(x=0.0, y=0.0, z=0.0):
    pose = np.eye(4)
    pose[:3, 3] = x, y, z
    return pose


def rotation_y(angle):
    pose = np.eye(4)
    c, s = math.cos(angle), math.sin(angle)
    pose[[0, 0, 2, 2], [0, 2, 0, 2]] = c, s, -s, c
    return pose


def quad(half=1.0, material=None):
    """A square facing +z, `half` metres from its centre to each side."""
    positions = np.array([[-half, -half, 0], [half, -half, 0], [half, half, 0], [-half, half, 0]], np.float32)
    uvs = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], np.float32)
    return rs.Mesh(positions, [[0, 1, 2], [0, 2, 3]], uvs=uvs, material=material)


def intrinsics():
    return rs.IntrinsicsCamera(40.0, 40.0, WIDTH / 2, HEIGHT / 2, znear=0.1, zfar=20.0)


def test_depth_is_the_distance_along_the_view_axis_and_zero_where_nothing_is_drawn(renderer):
    scene = rs.Scene()
    scene.add(quad(0.5), translation(0, 0, -3.0))
    scene.add(intrinsics())
    depth = renderer.render(scene, outputs=["depth"])["depth"]
    assert depth.shape == (HEIGHT, WIDTH) and depth.dtype == np.float32
    # The square spans +-0.5 m at 3 m: +-40 * 0.5 / 3 = 6.67 pixels around the centre.
    inside = depth[HEIGHT // 2 - 5 : HEIGHT // 2 + 5, WIDTH // 2 - 5 : WIDTH // 2 + 5]
    np.testing.assert_allclose(inside, 3.0, rtol=1e-5)
    assert (depth > 0).sum() == pytest.approx((2 * 40 * 0.5 / 3) ** 2, rel=0.15)
    assert depth[0, 0] == 0 and depth[-1, -1] == 0


def test_a_tilted_plane_has_depth_along_the_axis_not_along_the_ray(renderer):
    scene = rs.Scene()
    scene.add(quad(10.0), translation(0, 0, -4.0) @ rotation_y(0.4))
    scene.add(intrinsics())
    depth = renderer.render(scene, outputs="depth")["depth"]
    # The plane through (0, 0, -4) with normal (sin 0.4, 0, cos 0.4): z along the ray through pixel column u.
    u = np.arange(WIDTH) + 0.5
    x_over_z = (u - WIDTH / 2) / 40.0  # x = x_over_z * d at depth d (looking down -z)
    n = np.array([math.sin(0.4), math.cos(0.4)])
    expected = 4.0 * n[1] / (n[1] - n[0] * x_over_z)
    np.testing.assert_allclose(depth[HEIGHT // 2], expected, rtol=1e-4)


def test_intrinsics_principal_point_places_the_image_of_the_optical_axis(renderer):
    scene = rs.Scene()
    scene.add(quad(0.05), translation(0, 0, -2.0), instance_id=7)
    camera = rs.IntrinsicsCamera(40.0, 40.0, 20.0, 30.0, znear=0.1)
    ids = renderer.render(scene, camera, ["instance"], pose=np.eye(4))["instance"]
    rows, columns = np.nonzero(ids == 7)
    # OpenCV's pixel centres are at integer + 0.5 in this image: the axis lands at (cx, cy).
    assert columns.mean() + 0.5 == pytest.approx(20.0, abs=0.5)
    assert rows.mean() + 0.5 == pytest.approx(30.0, abs=0.5)


def test_an_opencv_pose_sees_what_the_converted_pose_sees(renderer):
    scene = rs.Scene()
    scene.add(quad(0.5), translation(0, 0.4, -3.0), instance_id=3)
    camera = intrinsics()
    opengl = renderer.render(scene, camera, ["instance"], pose=translation(0, 0, 0))["instance"]
    cv_pose = rs.opengl_to_opencv(translation(0, 0, 0))
    converted = renderer.render(scene, camera, ["instance"], pose=rs.opencv_to_opengl(cv_pose))["instance"]
    np.testing.assert_array_equal(opengl, converted)
    rows = np.nonzero((opengl == 3).any(axis=1))[0]
    assert rows.mean() < HEIGHT / 2  # +y is up: the square raised by 0.4 m is in the upper half


def test_orthographic_camera_shows_sizes_in_metres(renderer):
    scene = rs.Scene()
    scene.add(quad(0.5), translation(0, 0, -5.0), instance_id=2)
    camera = rs.OrthographicCamera(xmag=2.0, ymag=1.5, znear=0.1, zfar=10.0)
    out = renderer.render(scene, camera, ["instance", "depth"], pose=np.eye(4))
    # One metre across out of 4 (xmag 2): a quarter of the width; out of 3 (ymag 1.5): a third of the height.
    assert (out["instance"] == 2).any(axis=0).sum() == WIDTH // 4
    assert (out["instance"] == 2).any(axis=1).sum() == HEIGHT // 3
    np.testing.assert_allclose(out["depth"][out["instance"] == 2], 5.0, rtol=1e-5)


def test_instance_and_label_outputs_follow_nodes_and_instancing(renderer):
    scene = rs.Scene()
    mesh = quad(0.3)
    scene.add(mesh, translation(-1.0, 0, -4), label=5, instance_id=100)
    instanced = scene.add(mesh, translation(1.0, 0, -4), label=9, poses=[translation(0, -0.6), translation(0, 0.6)])
    instanced.instance_ids = [200, 201]
    scene.add(intrinsics())
    out = renderer.render(scene, outputs=("instance", "label"))
    assert set(np.unique(out["instance"]).tolist()) == {0, 100, 200, 201}
    assert set(np.unique(out["label"]).tolist()) == {0, 5, 9}
    np.testing.assert_array_equal(out["label"] == 9, np.isin(out["instance"], [200, 201]))
    top, bottom = (np.nonzero((out["instance"] == i).any(axis=1))[0].mean() for i in (201, 200))
    assert top < bottom  # the instance posed at +0.6 m is higher in the image


def test_camera_and_world_normals(renderer):
    scene = rs.Scene()
    scene.add(quad(2.0), translation(0, 0, -3.0) @ rotation_y(0.5))
    turned = rotation_y(0.3)
    scene.add(intrinsics(), turned)
    centre = (HEIGHT // 2, WIDTH // 2)
    world = renderer.render(scene, outputs=["normal"], normal_space="world")["normal"]
    camera = renderer.render(scene, outputs=["normal"], normal_space="camera")["normal"]
    expected_world = [math.sin(0.5), 0, math.cos(0.5)]
    np.testing.assert_allclose(world[centre], expected_world, atol=1e-5)
    np.testing.assert_allclose(camera[centre], np.linalg.inv(turned)[:3, :3] @ expected_world, atol=1e-5)
    assert not world[0, 0].any()


def test_parented_nodes_move_with_their_parent_and_pose_updates_show_at_the_next_render(renderer):
    scene = rs.Scene()
    frame = scene.add(None, translation(0, 0, -4))
    scene.add(quad(0.3), translation(-1.0, 0, 0), parent=frame, instance_id=4)
    scene.add(intrinsics())
    before = renderer.render(scene, outputs=["instance"])["instance"]
    frame.pose = translation(1.0, 0, -4)
    after = renderer.render(scene, outputs=["instance"])["instance"]
    shift = np.nonzero(after == 4)[1].mean() - np.nonzero(before == 4)[1].mean()
    assert shift == pytest.approx(40 * 1.0 / 4, abs=0.5)


@pytest.mark.parametrize("count", [2, 3, 5])
def test_many_views_in_one_call_match_one_view_at_a_time(renderer, count):
    scene = rs.Scene()
    scene.add(quad(0.5), translation(0, 0, -3), instance_id=1, label=2)
    scene.add(quad(0.4), translation(0.6, 0.2, -3.5), instance_id=2, label=3)
    camera = intrinsics()
    poses = np.stack([translation(0.3 * i - 0.3, 0.1 * i, 0.2 * i) for i in range(count)])
    outputs = ("depth", "instance", "label", "normal")
    together = renderer.render(scene, camera, outputs, poses=poses)
    for name in outputs:
        assert together[name].shape[0] == count
    for index, pose in enumerate(poses):
        alone = renderer.render(scene, camera, outputs, pose=pose)
        for name in outputs:
            np.testing.assert_array_equal(together[name][index], alone[name], err_msg=f"{name}, view {index}")


def test_cameras_list_takes_nodes_and_pairs(renderer):
    scene = rs.Scene()
    scene.add(quad(0.5), translation(0, 0, -3))
    node = scene.add(intrinsics(), translation(0.2, 0, 0))
    pair = (rs.PerspectiveCamera(math.radians(60)), translation(-0.2, 0, 0))
    out = renderer.render(scene, outputs=["depth"], cameras=[node, pair])
    np.testing.assert_array_equal(out["depth"][0], renderer.render(scene, node, ["depth"])["depth"])
    np.testing.assert_array_equal(out["depth"][1], renderer.render(scene, pair[0], ["depth"], pose=pair[1])["depth"])


def test_render_into_fills_the_callers_arrays(renderer):
    scene = rs.Scene(bg_color=(0.2, 0.4, 0.6, 1.0))
    scene.add(quad(0.5, rs.Material(base_color=(1, 0, 0, 1), unlit=True)), translation(0, 0, -3))
    scene.add(intrinsics())
    expected = renderer.render(scene, outputs=("color", "depth", "instance"), rgba=True)
    out = {
        "color": np.zeros((HEIGHT, WIDTH, 4), np.uint8),
        "depth": np.zeros((HEIGHT, WIDTH), np.float32),
        "instance": np.zeros((HEIGHT, WIDTH), np.uint32),
    }
    renderer.render_into(scene, out)
    for name, array in out.items():
        np.testing.assert_array_equal(array, expected[name])
    assert out["color"][0, 0].tolist() == [51, 102, 153, 255]  # the background
    assert out["color"][HEIGHT // 2, WIDTH // 2].tolist() == [255, 0, 0, 255]


@pytest.mark.parametrize(
    ("out", "words"),
    [
        ({"depth": np.zeros((HEIGHT, WIDTH), np.float64)}, "float32"),
        ({"depth": np.zeros((WIDTH, HEIGHT), np.float32)}, "shape"),
        ({"color": np.zeros((HEIGHT, WIDTH, 2), np.uint8)}, "shape"),
        ({"instance": np.zeros((WIDTH, HEIGHT), np.uint32).T}, None),  # another memory order still fits
        ({"depth": np.broadcast_to(np.float32(0), (HEIGHT, WIDTH))}, "read-only"),
        ({"colour": np.zeros((HEIGHT, WIDTH, 3), np.uint8)}, "unknown output"),
    ],
)
def test_render_into_refuses_arrays_that_do_not_fit(renderer, out, words):
    scene = rs.Scene()
    scene.add(quad(), translation(0, 0, -3))
    scene.add(intrinsics())
    if words is None:
        renderer.render_into(scene, out)  # a fitting array is filled
        return
    with pytest.raises(ValueError, match=words):
        renderer.render_into(scene, out)


@pytest.mark.parametrize(
    ("kwargs", "error", "words"),
    [
        ({"outputs": ["colour"]}, ValueError, "unknown output 'colour'"),
        ({"outputs": []}, ValueError, "empty"),
        ({"outputs": ["depth", "depth"]}, ValueError, "twice"),
        ({"camera": "front"}, TypeError, "camera"),
        ({"camera": rs.PerspectiveCamera(1.0)}, ValueError, "needs pose"),
        ({"camera": rs.PerspectiveCamera(1.0), "pose": np.full((4, 4), np.nan)}, ValueError, "NaN"),
        ({"poses": np.zeros((2, 4, 3))}, ValueError, "shape"),
        ({"cameras": []}, ValueError, "non-empty"),
        ({"normal_space": "object"}, ValueError, "normal_space"),
    ],
)
def test_bad_requests_are_refused(renderer, kwargs, error, words):
    scene = rs.Scene()
    scene.add(quad(), translation(0, 0, -3))
    scene.add(intrinsics())
    with pytest.raises(error, match=words):
        renderer.render(scene, **kwargs)


def test_a_scene_without_a_camera_needs_one_given(renderer):
    scene = rs.Scene()
    scene.add(quad())
    with pytest.raises(ValueError, match="no camera"):
        renderer.render(scene)
    with pytest.raises(ValueError, match="not in this scene"):
        renderer.render(scene, rs.Scene().add(intrinsics()))


def test_only_the_outputs_asked_for_are_returned_and_an_empty_scene_is_background(renderer):
    scene = rs.Scene()
    scene.add(intrinsics())
    out = renderer.render(scene, outputs=("instance", "color"))
    assert set(out) == {"instance", "color"}
    assert not out["instance"].any() and not out["color"].any()
    assert out["color"].shape == (HEIGHT, WIDTH, 3)


def test_single_sided_faces_are_culled_from_behind_and_double_sided_ones_are_not(renderer):
    scene = rs.Scene()
    single = scene.add(quad(0.5), translation(-0.8, 0, -3) @ rotation_y(math.pi), instance_id=1)
    double = rs.Material(double_sided=True)
    scene.add(quad(0.5, double), translation(0.8, 0, -3) @ rotation_y(math.pi), instance_id=2)
    scene.add(intrinsics())
    out = renderer.render(scene, outputs=("instance", "normal"))
    assert not (out["instance"] == single.instance_id).any()
    assert (out["instance"] == 2).any()
    # The back face shows its flipped normal: towards the camera.
    assert out["normal"][out["instance"] == 2][:, 2].min() > 0.99


def test_mask_discards_below_the_cutoff_and_material_changes_apply_in_place(renderer):
    material = rs.Material(base_color=(1, 1, 1, 0.3), alpha_mode="mask", alpha_cutoff=0.5)
    scene = rs.Scene()
    scene.add(quad(0.5, material), translation(0, 0, -3))
    scene.add(intrinsics())
    assert not renderer.render(scene, outputs=["instance"])["instance"].any()
    material.alpha_cutoff = 0.2
    assert renderer.render(scene, outputs=["instance"])["instance"].any()


def test_blended_material_covers_the_opaque_one_behind_it_by_its_alpha(renderer):
    scene = rs.Scene()
    scene.add(quad(4.0, rs.Material(base_color=(0, 0, 1, 1), unlit=True)), translation(0, 0, -4))
    glass = rs.Material(base_color=(1, 0, 0, 0.5), alpha_mode="blend", unlit=True)
    scene.add(quad(0.3, glass), translation(0, 0, -3))
    scene.add(intrinsics())
    colour = renderer.render(scene, outputs=["color"])["color"]
    # Half red over blue, in sRGB-encoded values: 255 * 0.5 of each, rounded by each step.
    np.testing.assert_allclose(colour[HEIGHT // 2, WIDTH // 2], [128, 0, 128], atol=1)
    assert colour[HEIGHT // 2, 2].tolist() == [0, 0, 255]


def test_point_clouds_show_their_colours_at_their_sizes(renderer):
    points = rs.Mesh.points([[0, 0, -3], [0.5, 0, -3]], colors=[[1.0, 0, 0], [0, 1.0, 0]], sizes=[1, 5])
    scene = rs.Scene()
    scene.add(points)
    scene.add(intrinsics())
    colour = renderer.render(scene, outputs=["color"])["color"]
    red = (colour == [255, 0, 0]).all(axis=2).sum()
    green = (colour == [0, 255, 0]).all(axis=2).sum()
    assert (red, green) == (1, 25)


def test_vertex_colours_multiply_the_base_colour(renderer):
    mesh = quad(0.5, rs.Material(base_color=(1, 1, 0.5, 1), unlit=True))
    mesh = rs.Mesh(mesh.positions, mesh.indices, colors=np.tile([0.5, 1.0, 1.0], (4, 1)), material=mesh.material)
    scene = rs.Scene()
    scene.add(mesh, translation(0, 0, -3))
    scene.add(intrinsics())
    colour = renderer.render(scene, outputs=["color"])["color"]
    linear = np.array([0.5, 1.0, 0.5])
    srgb = np.where(linear <= 0.0031308, linear * 12.92, 1.055 * linear ** (1 / 2.4) - 0.055)
    np.testing.assert_allclose(colour[HEIGHT // 2, WIDTH // 2], np.round(srgb * 255), atol=1)


def test_a_renderer_refuses_to_render_after_release():
    renderer = rs.Renderer(8, 8)
    renderer.release()
    scene = rs.Scene()
    scene.add(intrinsics())
    with pytest.raises(RuntimeError, match="released"):
        renderer.render(scene)


def test_multisampled_colour_smooths_edges_while_depth_and_ids_stay_exact(renderer):
    scene = rs.Scene()
    scene.add(quad(0.5, rs.Material(base_color=(1, 1, 1, 1), unlit=True)), translation(0, 0, -3) @ rotation_y(0.3))
    scene.add(intrinsics())
    outputs = ("color", "depth", "instance")
    plain = renderer.render(scene, outputs=outputs)
    with rs.Renderer(WIDTH, HEIGHT, samples=4) as multisampled:
        smooth = multisampled.render(scene, outputs=outputs)
    np.testing.assert_array_equal(smooth["depth"], plain["depth"])
    np.testing.assert_array_equal(smooth["instance"], plain["instance"])
    assert set(np.unique(plain["color"])) == {0, 255}
    assert len(np.unique(smooth["color"])) > 2  # partly covered pixels at the tilted square's edges


def test_a_renderer_refuses_other_threads(renderer):
    import threading

    scene = rs.Scene()
    scene.add(intrinsics())
    caught = []
    thread = threading.Thread(target=lambda: caught.append(pytest.raises(RuntimeError, renderer.render, scene)))
    thread.start()
    thread.join()
    assert "thread that made it" in str(caught[0].value)


def test_many_nodes_of_one_mesh_keep_their_own_poses_and_ids(renderer):
    """Nodes of one mesh are drawn as one instanced draw when their records follow one another: each still
    lands where its pose says with its own id, and a node of another mesh between them keeps its own mesh."""
    scene = rs.Scene()
    small, tiny = quad(0.2), quad(0.05)  # 4 and 1 pixels from centre to side at 2 m
    places = [(-1.2, 0.5), (-0.4, 0.5), (0.4, 0.5), (1.2, 0.5), (-1.2, -0.5), (-0.4, -0.5), (0.4, -0.5)]
    for number, (x, y) in enumerate(places):
        scene.add(tiny if number == 4 else small, translation(x, y, -2.0), instance_id=10 + number)
    scene.add(intrinsics())
    ids = renderer.render(scene, outputs=["instance"])["instance"]
    for number, (x, y) in enumerate(places):
        row, column = int(HEIGHT / 2 - 20 * y), int(WIDTH / 2 + 20 * x)
        assert ids[row, column] == 10 + number, f"node {number} at ({x}, {y})"
        assert ids[row, column + 3] == (0 if number == 4 else 10 + number), f"the mesh of node {number}"
