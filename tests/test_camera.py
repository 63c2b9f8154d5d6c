"""ProjectionType, ProjectionData and Camera."""

import gc

import numpy as np
import pytest

import renderer_bindings as rb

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
