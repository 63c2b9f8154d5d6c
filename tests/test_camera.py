"""ProjectionType, ProjectionData and Camera, and the matrices renderer_draw makes of a camera."""

import gc
import math

import numpy as np
import pytest

import renderer_bindings as rb
import renderer_draw as rd
from draw_helpers import FLAT_FRAGMENT as FRAGMENT
from draw_helpers import quad

zentrova = pytest.importorskip("zentrova")


# -------------------------------------------------------------- ProjectionData

DEFAULTS = [
    ("fov", 45.0),
    ("aspect", 1.0),
    ("width", 2.0),
    ("height", 2.0),
    ("near", float(np.float32(0.1))),
    ("far", 1000.0),
]


@pytest.mark.parametrize("field, value", DEFAULTS)
def test_projection_data_defaults(field, value):
    assert getattr(rb.ProjectionData(), field) == value


def test_projection_defaults_to_perspective_and_near_is_single_precision():
    data = rb.ProjectionData()
    assert data.projection == rb.ProjectionType.PERSPECTIVE
    assert data.projection != 0 and int(data.projection) == 0
    assert data.near == 0.10000000149011612 and data.near != 0.1
    assert repr(data) == (
        "ProjectionData(projection=PERSPECTIVE, fov=45, aspect=1, width=2, height=2, near=0.1, far=1000)"
    )


def test_projection_field_is_a_view_that_keeps_the_record_alive():
    data = rb.ProjectionData()
    view = data.projection
    data.projection = rb.ProjectionType.ORTHOGRAPHIC
    assert view == rb.ProjectionType.ORTHOGRAPHIC
    del data
    gc.collect()
    assert view == rb.ProjectionType.ORTHOGRAPHIC and view.name == "ORTHOGRAPHIC"


class Floaty:
    def __float__(self):
        return 2.5


class Indexy:
    def __index__(self):
        return 3


@pytest.mark.parametrize(
    "value, stored",
    [
        (60, 60.0),
        (0.1, float(np.float32(0.1))),
        (Floaty(), 2.5),
        (Indexy(), 3.0),
        (-45.0, -45.0),  # no range checks
        (0, 0.0),
        (np.float64(1e40), float("inf")),  # rounded to single precision, unchecked
    ],
)
@pytest.mark.parametrize("field", [name for name, _ in DEFAULTS])
def test_float_fields_store_single_precision(field, value, stored):
    data = rb.ProjectionData()
    setattr(data, field, value)
    assert getattr(data, field) == stored


@pytest.mark.parametrize(
    "field, value",
    [
        ("projection", 1),
        ("projection", "PERSPECTIVE"),
        ("projection", rb.ShaderType.FRAGMENT),
        ("projection", None),
        ("fov", "60"),
        ("fov", None),
        ("far", [1.0]),
    ],
)
def test_bad_field_values_raise_type_error_and_leave_the_field(field, value):
    data = rb.ProjectionData()
    before = getattr(data, field)
    with pytest.raises(TypeError):
        setattr(data, field, value)
    assert getattr(data, field) == before


def test_projection_data_takes_no_arguments_and_no_new_attributes():
    with pytest.raises(TypeError):
        rb.ProjectionData(45.0)
    with pytest.raises(TypeError):
        rb.ProjectionData(fov=45.0)
    with pytest.raises(AttributeError):
        rb.ProjectionData().zoom = 2.0
    with pytest.raises(AttributeError):
        del rb.ProjectionData().fov


def test_projection_data_records_are_independent():
    a = rb.ProjectionData()
    b = rb.ProjectionData()
    a.fov = 90
    assert b.fov == 45.0


# ---------------------------------------------------------------------- Camera


def vec(x, y, z):
    return zentrova.Vector3f(x, y, z)


def test_camera_accepts_one_vector_three_times():
    v = vec(1, 2, 3)
    camera = rb.Camera(v, v, v, rb.ProjectionData())
    assert isinstance(repr(camera), str)


def test_camera_repr_shows_its_copies_of_the_arguments():
    position, target, up = vec(0, 0, 3), vec(0, 0, 0), vec(0, 1, 0)
    data = rb.ProjectionData()
    data.projection = rb.ProjectionType.ORTHOGRAPHIC
    camera = rb.Camera(position, target, up, data)
    expected = (
        "Camera(position=Vector3f(0, 0, 3), target=Vector3f(0, 0, 0), up=Vector3f(0, 1, 0), "
        "projection=ProjectionData(projection=ORTHOGRAPHIC, fov=45, aspect=1, width=2, height=2, "
        "near=0.1, far=1000))"
    )
    assert repr(camera) == expected
    position.x = 99
    data.fov = 10
    del target, up
    gc.collect()
    assert repr(camera) == expected  # the camera copied what it keeps
    assert str(camera) == expected


@pytest.mark.parametrize(
    "args",
    [
        ((0, 0, 3), vec(0, 0, 0), vec(0, 1, 0), rb.ProjectionData()),
        (vec(0, 0, 3), [0, 0, 0], vec(0, 1, 0), rb.ProjectionData()),
        (vec(0, 0, 3), vec(0, 0, 0), np.float32([0, 1, 0]), rb.ProjectionData()),
        (vec(0, 0, 3), vec(0, 0, 0), vec(0, 1, 0), rb.ProjectionType.PERSPECTIVE),
        (vec(0, 0, 3), vec(0, 0, 0), vec(0, 1, 0), None),
        (None, vec(0, 0, 0), vec(0, 1, 0), rb.ProjectionData()),
        (vec(0, 0, 3), vec(0, 0, 0), vec(0, 1, 0)),
        (vec(0, 0, 3), vec(0, 0, 0), vec(0, 1, 0), rb.ProjectionData(), rb.ProjectionData()),
        (),
    ],
    ids=["tuple", "list", "array", "enum-for-record", "none-record", "none-vector", "three", "five", "none"],
)
def test_camera_refuses_wrong_arguments(args):
    with pytest.raises(TypeError):
        rb.Camera(*args)


def test_camera_takes_no_keywords_and_no_new_attributes():
    v = vec(0, 0, 1)
    with pytest.raises(TypeError):
        rb.Camera(v, v, v, projection=rb.ProjectionData())
    camera = rb.Camera(v, v, v, rb.ProjectionData())
    with pytest.raises(AttributeError):
        camera.position = v


def test_camera_refuses_an_unknown_projection_type():
    data = rb.ProjectionData()
    data.projection = rb.ProjectionType(7)
    with pytest.raises(ValueError, match="unknown projection type UNKNOWN\\(7\\)"):
        rb.Camera(vec(0, 0, 3), vec(0, 0, 0), vec(0, 1, 0), data)


@pytest.mark.parametrize("field, value", [("aspect", 0.0), ("fov", -30.0), ("near", 2000.0)])
def test_camera_accepts_unchecked_projection_values(field, value):
    data = rb.ProjectionData()
    setattr(data, field, value)
    camera = rb.Camera(vec(0, 0, 3), vec(0, 0, 0), vec(0, 1, 0), data)
    assert f"{field}=" in repr(camera)


# ---------------------------------------------------------------- camera matrices


def look_at(eye, target, up):
    eye, target, up = (np.asarray(a, np.float64) for a in (eye, target, up))
    forward = (target - eye) / np.linalg.norm(target - eye)
    side = np.cross(forward, up)
    side /= np.linalg.norm(side)
    true_up = np.cross(side, forward)
    view = np.identity(4)
    view[0, :3], view[1, :3], view[2, :3] = side, true_up, -forward
    view[:3, 3] = -view[:3, :3] @ eye
    return view


def perspective(fov_degrees, aspect, near, far):
    f = 1 / math.tan(math.radians(fov_degrees) / 2)
    return np.array(
        [[f / aspect, 0, 0, 0], [0, f, 0, 0], [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
         [0, 0, -1, 0]]
    )  # fmt: skip


def orthographic(width, height, near, far):
    return np.array(
        [[2 / width, 0, 0, 0], [0, 2 / height, 0, 0], [0, 0, -2 / (far - near), -(far + near) / (far - near)],
         [0, 0, 0, 1]]
    )  # fmt: skip


def camera(projection_type, eye, target, up, **fields):
    data = rb.ProjectionData()
    data.projection = projection_type
    for name, value in fields.items():
        setattr(data, name, value)
    vector = rb.__dict__.get("Vector3f") or __import__("zentrova").Vector3f
    return rb.Camera(vector(*eye), vector(*target), vector(*up), data)


@pytest.mark.parametrize(
    "eye, target, up",
    [((0, 0, 3), (0, 0, 0), (0, 1, 0)), ((2, 1.5, -4), (0.5, 0, 1), (0, 1, 0)), ((1, 5, 1), (0, 0, 0), (0, 0, 1))],
)
def test_view_matrix_matches_a_numpy_look_at(eye, target, up):
    cam = camera(rb.ProjectionType.PERSPECTIVE, eye, target, up)
    view = rd.view_matrix(cam)
    assert view.dtype == np.float32 and view.shape == (4, 4)
    np.testing.assert_allclose(view, look_at(eye, target, up), atol=1e-5)


def test_projection_matrices_match_numpy_references():
    cam = camera(rb.ProjectionType.PERSPECTIVE, (0, 0, 1), (0, 0, 0), (0, 1, 0), fov=60.0, aspect=1.5, near=0.5,
                 far=50.0)  # fmt: skip
    np.testing.assert_allclose(rd.projection_matrix(cam), perspective(60, 1.5, 0.5, 50), rtol=1e-5, atol=1e-6)
    cam = camera(rb.ProjectionType.ORTHOGRAPHIC, (0, 0, 1), (0, 0, 0), (0, 1, 0), width=8.0, height=4.0, near=1.0,
                 far=9.0)  # fmt: skip
    np.testing.assert_allclose(rd.projection_matrix(cam), orthographic(8, 4, 1, 9), rtol=1e-6, atol=1e-7)


def test_camera_matrices_place_a_point_where_set_mat4_draws_it(gl):
    cam = camera(rb.ProjectionType.PERSPECTIVE, (0, 0, 4), (0, 0, 0), (0, 1, 0), fov=45.0, aspect=1.0, near=0.1,
                 far=100.0)  # fmt: skip
    program = rb.Program(
        "camera", "#version 330 core\nin vec3 a_position;\nuniform mat4 u_vp;\n"
        "void main() { gl_Position = u_vp * vec4(a_position, 1.0); }\n", FRAGMENT,
    )  # fmt: skip
    array = quad(x0=0.5, y0=0.5, x1=1.0, y1=1.0)  # world-space square, upper right of the origin
    rd.link_attributes(array, program)
    target = rd.RenderTarget(64, 64)
    with target:
        program.Bind()
        program.SetMat4("u_vp", rd.projection_matrix(cam) @ rd.view_matrix(cam))
        program.SetVec4("u_color", np.array([1, 1, 1, 1], np.float32))
        rd.draw(array)
    drawn = target.read()[..., 0] > 0
    rows, columns = np.nonzero(drawn)
    corner = perspective(45, 1, 0.1, 100) @ look_at((0, 0, 4), (0, 0, 0), (0, 1, 0)) @ [0.5, 0.5, 0, 1]
    x, y = corner[:2] / corner[3]
    assert columns.min() == round((x + 1) / 2 * 64) and rows.max() == round((1 - y) / 2 * 64) - 1
