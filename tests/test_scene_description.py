"""renderer_scene's scene description without GL: meshes, materials, nodes and poses, cameras and lights, and
the checks that refuse bad input before anything reaches the GPU."""

import math

import numpy as np
import pytest

import renderer_draw as rd
import renderer_scene as rs

TRIANGLE = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], np.float32)


def translation(x=0.0, y=0.0, z=0.0):
    pose = np.eye(4)
    pose[:3, 3] = x, y, z
    return pose


@pytest.mark.parametrize(
    ("make", "error", "words"),
    [
        (lambda: rs.Mesh(TRIANGLE, None), ValueError, "needs faces"),
        (lambda: rs.Mesh(TRIANGLE, np.zeros((0, 3), np.int32)), ValueError, "needs faces"),
        (lambda: rs.Mesh(np.zeros((0, 3)), [[0, 1, 2]]), ValueError, "needs vertices"),
        (lambda: rs.Mesh(TRIANGLE, [[0, 1, 3]]), ValueError, "within 0 .. 2"),
        (lambda: rs.Mesh(TRIANGLE, [[0, 1, -1]]), ValueError, "within 0 .. 2"),
        (lambda: rs.Mesh(TRIANGLE, [[0.0, 1.0, 2.0]]), TypeError, "integers"),
        (lambda: rs.Mesh(TRIANGLE[:, :2], [[0, 1, 2]]), ValueError, "positions must have shape"),
        (lambda: rs.Mesh(np.where(np.eye(3, dtype=bool), np.nan, 0), [[0, 1, 2]]), ValueError, "NaN"),
        (lambda: rs.Mesh(TRIANGLE, [[0, 1, 2]], normals=np.ones((2, 3))), ValueError, "one per vertex"),
        (lambda: rs.Mesh(TRIANGLE, [[0, 1, 2]], uvs=np.ones((3, 3))), ValueError, "uvs must have shape"),
        (lambda: rs.Mesh(TRIANGLE, [[0, 1, 2]], colors=np.full((3, 3), 2.0)), ValueError, "within 0 .. 1"),
        (lambda: rs.Mesh(TRIANGLE, [[0, 1, 2]], material="red"), TypeError, "Material"),
        (lambda: rs.Mesh(np.array([["a", "b", "c"]] * 3), [[0, 1, 2]]), TypeError, "numbers"),
        (lambda: rs.Mesh.points(TRIANGLE, sizes=0.5), ValueError, "1 .. 1024"),
        (lambda: rs.Mesh.points(TRIANGLE, sizes=[1, 2]), ValueError, "one per vertex"),
        (lambda: rs.Mesh.from_trimesh("mesh.obj"), TypeError, "trimesh"),
    ],
)
def test_bad_meshes_are_refused_naming_the_argument(make, error, words):
    with pytest.raises(error, match=words) as raised:
        make()
    assert isinstance(raised.value, rd.RendererError)


def test_mesh_computes_unit_normals_and_keeps_colours_as_linear_rgba():
    mesh = rs.Mesh(TRIANGLE, [[0, 1, 2]], colors=np.array([[255, 0, 0]] * 3, np.uint8))
    np.testing.assert_allclose(mesh.normals, [[0, 0, 1]] * 3)
    np.testing.assert_allclose(mesh.colors, [[1, 0, 0, 1]] * 3)
    assert mesh.indices.dtype == np.uint32


@pytest.mark.parametrize(
    ("attribute", "value", "error"),
    [
        ("base_color", (1, 1, 1), ValueError),
        ("base_color", (1, 1, 1, 1.5), ValueError),
        ("metallic", -0.1, ValueError),
        ("roughness", float("nan"), ValueError),
        ("roughness", "rough", TypeError),
        ("alpha_mode", "OPAQUE", ValueError),
        ("double_sided", 1, TypeError),
        ("base_color_texture", np.zeros((4, 4, 3), np.int64), TypeError),
        ("normal_texture", np.zeros((4, 4, 5), np.uint8), ValueError),
        ("shininess", 3.0, AttributeError),
    ],
)
def test_bad_material_values_are_refused_and_leave_the_material_unchanged(attribute, value, error):
    material = rs.Material(base_color=(0.5, 0.5, 0.5, 1.0))
    before = repr(material)
    with pytest.raises(error):
        setattr(material, attribute, value)
    assert repr(material) == before


def test_material_textures_become_rgba8_images():
    material = rs.Material(base_color_texture=np.full((2, 3), 0.5), normal_texture=np.zeros((2, 2, 3), np.uint8))
    textures = material.textures()
    assert set(textures) == {"base_color_texture", "normal_texture"}
    assert textures["base_color_texture"].shape == (2, 3, 4)
    assert textures["base_color_texture"][0, 0].tolist() == [128, 128, 128, 255]
    assert textures["normal_texture"][..., 3].min() == 255


def test_world_poses_compose_parents_and_follow_updates():
    scene = rs.Scene()
    mesh = rs.Mesh(TRIANGLE, [[0, 1, 2]])
    frame = scene.add(None, translation(1, 0, 0))
    child = scene.add(mesh, translation(0, 2, 0), parent=frame)
    grandchild = scene.add(mesh, translation(0, 0, 3), parent=child)
    np.testing.assert_allclose(scene.world_pose(grandchild)[:3, 3], [1, 2, 3])
    frame.pose = translation(-1, 0, 0)
    np.testing.assert_allclose(scene.world_poses([child, grandchild])[:, :3, 3], [[-1, 2, 0], [-1, 2, 3]])


def test_nodes_get_increasing_instance_ids_unless_given():
    scene = rs.Scene()
    mesh = rs.Mesh(TRIANGLE, [[0, 1, 2]])
    first = scene.add(mesh)
    chosen = scene.add(mesh, instance_id=10, label=4)
    after = scene.add(mesh)
    assert (first.instance_id, chosen.instance_id, after.instance_id) == (1, 10, 11)
    assert chosen.label == 4


def test_removing_a_node_removes_its_descendants():
    scene = rs.Scene()
    mesh = rs.Mesh(TRIANGLE, [[0, 1, 2]])
    parent = scene.add(mesh)
    scene.add(mesh, parent=parent)
    kept = scene.add(mesh)
    scene.remove(parent)
    assert scene.nodes == [kept]
    with pytest.raises(ValueError, match="not in this scene"):
        scene.remove(parent)


@pytest.mark.parametrize(
    ("call", "error", "words"),
    [
        (lambda s, m: s.add(m, pose=np.eye(3)), ValueError, r"shape \(4, 4\)"),
        (lambda s, m: s.add(m, pose=np.full((4, 4), np.nan)), ValueError, "NaN"),
        (lambda s, m: s.add(m, pose="identity"), TypeError, "numbers"),
        (lambda s, m: s.add("mesh"), TypeError, "Mesh, Light and Camera"),
        (lambda s, m: s.add(m, parent=rs.Scene().add(None)), ValueError, "node of this scene"),
        (lambda s, m: s.add(m, label=-1), ValueError, "label"),
        (lambda s, m: s.add(m, instance_id=0), ValueError, "instance_id"),
        (lambda s, m: s.add(m, instance_id=2**32), ValueError, "instance_id"),
        (lambda s, m: s.add(m, poses=np.zeros((0, 4, 4))), ValueError, "no matrices"),
        (lambda s, m: s.add(rs.DirectionalLight(), poses=np.eye(4)[None]), ValueError, "mesh"),
        (lambda s, m: setattr(s.add(m), "pose", np.full((4, 4), np.inf)), ValueError, "NaN or infinite"),
        (lambda s, m: setattr(s.add(m, poses=np.eye(4)[None]), "instance_ids", [1, 2]), ValueError, "instances"),
        (lambda s, m: setattr(s, "ambient", (0, 0)), ValueError, "ambient"),
    ],
)
def test_bad_scene_input_is_refused(call, error, words):
    scene = rs.Scene()
    with pytest.raises(error, match=words) as raised:
        call(scene, rs.Mesh(TRIANGLE, [[0, 1, 2]]))
    assert isinstance(raised.value, rd.RendererError)


def project(matrix, point):
    clip = matrix @ np.append(point, 1.0)
    return clip[:3] / clip[3]


@pytest.mark.parametrize(("width", "height"), [(64, 48), (100, 100)])
def test_intrinsics_camera_projects_points_to_their_opencv_pixels(width, height):
    fx, fy, cx, cy = 50.0, 60.0, 30.0, 20.0
    camera = rs.IntrinsicsCamera(fx, fy, cx, cy, znear=0.1, zfar=10.0)
    point_cv = np.array([0.3, -0.2, 2.0])  # x right, y down, z forward
    u, v = fx * point_cv[0] / point_cv[2] + cx, fy * point_cv[1] / point_cv[2] + cy
    point_gl = point_cv * [1, -1, -1]
    ndc = project(camera.projection(width, height), point_gl)
    assert (ndc[0] + 1) / 2 * width == pytest.approx(u)
    assert (1 - ndc[1]) / 2 * height == pytest.approx(v)
    assert -1 < ndc[2] < 1


def test_perspective_and_matching_intrinsics_agree():
    width, height, yfov = 80, 60, math.radians(50)
    focal = height / 2 / math.tan(yfov / 2)
    perspective = rs.PerspectiveCamera(yfov, znear=0.1, zfar=5.0).projection(width, height)
    intrinsics = rs.IntrinsicsCamera(focal, focal, width / 2, height / 2, znear=0.1, zfar=5.0).projection(width, height)
    np.testing.assert_allclose(perspective, intrinsics, atol=1e-12)


def test_opencv_pose_conversion_is_its_own_inverse_and_flips_the_looking_axis():
    pose = translation(1, 2, 3)
    cv = rs.opengl_to_opencv(pose)
    np.testing.assert_allclose(rs.opencv_to_opengl(cv), pose)
    # The OpenGL camera looks down -z; the OpenCV one down +z: the same world direction.
    np.testing.assert_allclose(-pose[:3, 2], cv[:3, 2])
    np.testing.assert_allclose(rs.opencv_to_opengl(np.stack([cv, cv])), np.stack([pose, pose]))


def test_intrinsics_camera_from_matrix_round_trips_and_refuses_skew():
    K = np.array([[500.0, 0, 320], [0, 510, 240], [0, 0, 1]])
    np.testing.assert_allclose(rs.IntrinsicsCamera.from_matrix(K, 640, 480).matrix, K)
    K[0, 1] = 1.0
    with pytest.raises(ValueError, match="skew"):
        rs.IntrinsicsCamera.from_matrix(K)


@pytest.mark.parametrize(
    ("make", "words"),
    [
        (lambda: rs.PerspectiveCamera(0.0), "yfov"),
        (lambda: rs.PerspectiveCamera(4.0), "yfov"),
        (lambda: rs.PerspectiveCamera(1.0, znear=1.0, zfar=0.5), "zfar"),
        (lambda: rs.OrthographicCamera(1.0, -1.0), "ymag"),
        (lambda: rs.IntrinsicsCamera(0, 1, 1, 1), "fx"),
        (lambda: rs.IntrinsicsCamera(1, 1, 1, 1, width=0), "width"),
        (lambda: rs.SpotLight(inner_cone_angle=0.8, outer_cone_angle=0.5), "inner_cone_angle"),
        (lambda: rs.PointLight(intensity=-1), "intensity"),
        (lambda: rs.DirectionalLight(color=(1, 1)), "color"),
    ],
)
def test_bad_cameras_and_lights_are_refused(make, words):
    with pytest.raises(ValueError, match=words):
        make()


def test_intrinsics_camera_refuses_another_image_size():
    camera = rs.IntrinsicsCamera(10, 10, 5, 5, width=10, height=10)
    with pytest.raises(ValueError, match="10 x 10"):
        camera.projection(20, 10)


def test_look_at_points_the_cameras_minus_z_at_the_target_with_up_above():
    pose = rs.look_at((2.0, 0.0, 1.0), (0.0, 0.0, 1.0))
    np.testing.assert_allclose(pose[:3, 3], (2.0, 0.0, 1.0))
    np.testing.assert_allclose(-pose[:3, 2], (-1.0, 0.0, 0.0), atol=1e-12)  # looking down -z, at the target
    np.testing.assert_allclose(pose[:3, 1], (0.0, 0.0, 1.0), atol=1e-12)  # +y is the world's up
    np.testing.assert_allclose(pose[:3, :3] @ pose[:3, :3].T, np.eye(3), atol=1e-12)


@pytest.mark.parametrize(
    "eye, target, up, words",
    [
        ((1, 1, 1), (1, 1, 1), (0, 0, 1), "the same point"),
        ((0, 0, 2), (0, 0, 0), (0, 0, 1), "along the view"),
        ((0, 0, float("nan")), (0, 0, 0), (0, 1, 0), "eye must be 3 finite numbers"),
        ((0, 0), (0, 0, 0), (0, 1, 0), "eye must be 3 finite numbers"),
    ],
)
def test_look_at_refuses_what_gives_no_pose(eye, target, up, words):
    with pytest.raises(ValueError, match=words):
        rs.look_at(eye, target, up)
