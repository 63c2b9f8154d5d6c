"""Shadows from shadow maps: a box on a floor, seen from straight above, lit by each kind of light. Pixels in
the box's shadow go dark, lit ones keep their light, and switching shadows off (on the light or the renderer)
gives back the unshadowed image."""

import numpy as np
import pytest

import renderer_scene as rs
from conftest import scene_renderer

WIDTH, HEIGHT = 96, 64
PIXELS_PER_METRE = 16  # an orthographic camera of half-width 3 m over 96 pixels


def box_mesh(half=0.5):
    """A closed cube with flat faces, `half` metres from its centre to each face."""
    positions, indices = [], []
    for axis in range(3):
        for sign in (1.0, -1.0):
            normal = np.zeros(3)
            normal[axis] = sign
            u, v = np.roll(np.eye(3), 2, axis=0)[axis], np.roll(np.eye(3), 1, axis=0)[axis]  # u x v = normal
            if sign < 0:
                u = -u
            base = len(positions)
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                positions.append((normal + du * u + dv * v) * half)
            indices += [[base, base + 1, base + 2], [base, base + 2, base + 3]]
    return rs.Mesh(np.array(positions, np.float32), indices)


def floor_mesh(half=3.0):
    """A square at y = 0 facing +y."""
    positions = np.array([[-half, 0, half], [half, 0, half], [half, 0, -half], [-half, 0, -half]], np.float32)
    return rs.Mesh(positions, [[0, 1, 2], [0, 2, 3]])


def looking_along(direction, position=(0.0, 0.0, 0.0)):
    """A pose whose -z axis points along `direction`."""
    back = -np.asarray(direction, float) / np.linalg.norm(direction)
    up = np.array([0.0, 0.0, -1.0]) if abs(back[1]) > 0.9 else np.array([0.0, 1.0, 0.0])
    right = np.cross(up, back)
    right /= np.linalg.norm(right)
    pose = np.eye(4)
    pose[:3, 0], pose[:3, 1], pose[:3, 2], pose[:3, 3] = right, np.cross(back, right), back, position
    return pose


def scene_under(light, light_pose):
    scene = rs.Scene(ambient=(0.02, 0.02, 0.02))
    scene.add(floor_mesh(), instance_id=1)
    box_pose = np.eye(4)
    box_pose[1, 3] = 0.5  # standing on the floor
    scene.add(box_mesh(), box_pose, instance_id=2)
    scene.add(light, light_pose)
    camera_pose = np.eye(4)
    camera_pose[:3, :3] = [[1, 0, 0], [0, 0, 1], [0, -1, 0]]  # looking down -y, image x along world x
    camera_pose[1, 3] = 6.0
    scene.add(rs.OrthographicCamera(3.0, 2.0, znear=0.1, zfar=20.0), camera_pose)
    return scene


def floor_pixel(x):
    """The pixel (row, column) showing the floor point (x, 0, 0)."""
    return HEIGHT // 2, int(WIDTH / 2 + x * PIXELS_PER_METRE)


@pytest.fixture(scope="module")
def renderer():
    yield from scene_renderer(WIDTH, HEIGHT)


# Each light, the floor points (x metres along the row through the box) in its shadow and those it lights.
# Directional: down and towards +x, the box's top edge lands at x = 1. Spot and point lights at (-1, 2, 0):
# the top edge lands at x = 2; the point light's maps change face between the lit and shadowed points.
LIGHTS = [
    pytest.param(
        lambda shadows: rs.DirectionalLight(intensity=3.0, shadows=shadows),
        looking_along((0.5, -1.0, 0.0)),
        [0.7, 0.85],
        [-1.5, 1.3, 2.5],
        id="directional",
    ),
    pytest.param(
        lambda shadows: rs.SpotLight(intensity=40.0, outer_cone_angle=1.3, shadows=shadows),
        looking_along((1.0, -2.0, 0.0), (-1.0, 2.0, 0.0)),
        [0.8, 1.2, 1.7],
        [-1.8, 2.4],
        id="spot",
    ),
    pytest.param(
        lambda shadows: rs.PointLight(intensity=40.0, shadows=shadows),
        looking_along((0.0, -1.0, 0.0), (-1.0, 2.0, 0.0)),
        [0.8, 1.2, 1.7],
        [-2.5, -1.0, 2.4],
        id="point",
    ),
]


@pytest.mark.parametrize(("make_light", "light_pose", "shadowed", "lit"), LIGHTS)
def test_a_box_shadows_the_floor_under_each_kind_of_light(renderer, make_light, light_pose, shadowed, lit):
    plain = renderer.render(scene_under(make_light(False), light_pose), outputs=["color", "instance"])
    shadow = renderer.render(scene_under(make_light(True), light_pose), outputs=["color", "instance"])
    np.testing.assert_array_equal(shadow["instance"], plain["instance"])
    for x in shadowed + lit:
        assert plain["instance"][floor_pixel(x)] == 1, f"the floor is not at x = {x}"
    for x in shadowed:
        before, after = plain["color"][floor_pixel(x)].astype(int), shadow["color"][floor_pixel(x)].astype(int)
        assert before.min() > 60 and after.max() < before.min() / 2, f"x = {x}: {before} -> {after}"
    for x in lit:
        np.testing.assert_allclose(shadow["color"][floor_pixel(x)], plain["color"][floor_pixel(x)], atol=2)
    # Nowhere does a shadow add light, and the box's own lit top stays as it was.
    assert (shadow["color"].astype(int) <= plain["color"].astype(int) + 2).all()
    top = shadow["instance"] == 2
    assert top.sum() > 100
    np.testing.assert_allclose(shadow["color"][top].mean(), plain["color"][top].mean(), atol=2)


@pytest.mark.parametrize(("make_light", "light_pose", "shadowed", "lit"), LIGHTS[:1])
def test_turning_shadows_off_restores_the_unshadowed_image(renderer, make_light, light_pose, shadowed, lit):
    light = make_light(True)
    scene = scene_under(light, light_pose)
    shadowed_image = renderer.render(scene, outputs=["color"])["color"]
    light.shadows = False
    restored = renderer.render(scene, outputs=["color"])["color"]
    plain = renderer.render(scene_under(make_light(False), light_pose), outputs=["color"])["color"]
    np.testing.assert_array_equal(restored, plain)
    assert (shadowed_image != plain).any()
    light.shadows = True
    with rs.Renderer(WIDTH, HEIGHT, shadows=False) as switched:
        np.testing.assert_array_equal(switched.render(scene, outputs=["color"])["color"], plain)
        switched.shadows = True
        np.testing.assert_array_equal(switched.render(scene, outputs=["color"])["color"], shadowed_image)
        with pytest.raises(TypeError, match="shadows"):
            switched.shadows = "no"


def test_shadows_follow_the_light_and_every_view_of_a_call(renderer):
    light = rs.DirectionalLight(intensity=3.0, shadows=True)
    scene = scene_under(light, looking_along((0.5, -1.0, 0.0)))
    light_node = next(node for node in scene.nodes if node.item is light)
    camera_node = scene.main_camera_node
    single = renderer.render(scene, outputs=["color"])["color"]
    many = renderer.render(scene, cameras=[camera_node, camera_node], outputs=["color"])["color"]
    np.testing.assert_array_equal(many[0], single)
    np.testing.assert_array_equal(many[1], single)
    scene.set_pose(light_node, looking_along((-0.5, -1.0, 0.0)))  # the shadow moves to the other side
    moved = renderer.render(scene, outputs=["color"])["color"]
    assert moved[floor_pixel(-0.75)].max() < single[floor_pixel(-0.75)].min() / 2
    assert moved[floor_pixel(0.75)].min() > single[floor_pixel(0.75)].max() * 2


@pytest.mark.parametrize(
    ("make", "error", "match"),
    [
        (lambda: rs.DirectionalLight(shadows=1), TypeError, "shadows"),
        (lambda: rs.PointLight(shadows="yes"), TypeError, "shadows"),
        (lambda: rs.Renderer(8, 8, shadows=None), TypeError, "shadows"),
        (lambda: rs.Renderer(8, 8, shadow_size=8), ValueError, "shadow_size"),
        (lambda: rs.Renderer(8, 8, shadow_size=1.5), TypeError, "shadow_size"),
    ],
)
def test_shadow_switches_refuse_other_values(make, error, match):
    with pytest.raises(error, match=match):
        make()
