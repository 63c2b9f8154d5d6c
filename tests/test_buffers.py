"""Buffer elements and layouts, vertex and index buffers, vertex arrays: values, GL state, lifetimes, errors."""

import gc
import json
import sys
import tracemalloc

import numpy as np
import pytest

import renderer_bindings as rb
from conftest import cap_address_space_code, env_where_allocations_may_fail, run_python
from gl_readback import attribute_state, buffer_bytes

ET = rb.ElementType
STATIC = rb.BufferUsage.STATIC
DYNAMIC = rb.BufferUsage.DYNAMIC

LIST_ITEM_MESSAGE = "BufferLayout >>> must pass a list of buffer elements to constructor"
LIST_LENGTH_MESSAGE = "BufferLayout >>> elements from list must contain 3 parameters"
LIST_TYPES_MESSAGE = "BufferLayout >>> elements from list must contain types (str,eElementType,bool)"


def layout_of(*types):
    return rb.BufferLayout([[f"a{i}", t, False] for i, t in enumerate(types)])


# ---- elements ----------------------------------------------------------------------------------------


def test_default_element():
    element = rb.BufferElement()
    assert (element.name, element.type, element.count, element.size, element.offset, element.normalized) == (
        "none",
        ET.FLOAT_3,
        3,
        12,
        0,
        False,
    )
    assert repr(element) == "BufferElement(name=none, type=FLOAT_3, count=3, size=12, offset=0, normalized=False)"


@pytest.mark.parametrize(
    "element_type, count",
    [
        (ET.FLOAT_1, 1),
        (ET.FLOAT_2, 2),
        (ET.FLOAT_3, 3),
        (ET.FLOAT_4, 4),
        (ET.INT_1, 1),
        (ET.INT_2, 2),
        (ET.INT_3, 3),
        (ET.INT_4, 4),
    ],
)
def test_element_count_and_size_come_from_the_type(element_type, count):
    element = rb.BufferElement("attr", element_type, False)
    assert (element.count, element.size, element.offset) == (count, 4 * count, 0)


@pytest.mark.parametrize("flag, expected", [(True, True), (False, False), (1, True), (0, False), (None, False)])
def test_element_flag_is_taken_by_truth_value(flag, expected):
    assert rb.BufferElement("n", ET.INT_1, flag).normalized is expected


def test_element_name_forms():
    assert rb.BufferElement("ab\0cd", ET.FLOAT_1, False).name == "ab"
    assert rb.BufferElement(b"raw", ET.FLOAT_1, False).name == "raw"
    with pytest.raises(RuntimeError, match="^basic_string: construction from null is not valid$"):
        rb.BufferElement(None, ET.FLOAT_1, False)


def test_element_of_a_type_that_names_no_member_is_refused():
    with pytest.raises(ValueError, match="unknown element type 99"):
        rb.BufferElement("n", ET(99), False)


def test_element_members_are_independent_and_type_is_a_view():
    element = rb.BufferElement("n", ET.FLOAT_2, False)
    seen_type = element.type
    element.type = ET.INT_4
    assert (element.count, element.size) == (2, 8)
    assert seen_type == ET.INT_4  # the earlier read refers to the member
    element.count, element.size, element.offset = 7, 4294967295, 5
    assert (element.count, element.size, element.offset) == (7, 4294967295, 5)


@pytest.mark.parametrize(
    "member, value",
    [("count", -1), ("size", 2**32), ("offset", 1.5), ("type", 1), ("name", 3), ("normalized", "yes")],
)
def test_element_assignment_of_the_wrong_type_leaves_the_member(member, value):
    element = rb.BufferElement("n", ET.FLOAT_2, False)
    before = getattr(element, member)
    with pytest.raises(TypeError):
        setattr(element, member, value)
    assert getattr(element, member) == before


def test_element_repr_decodes_utf8_strictly():
    element = rb.BufferElement("n", ET.FLOAT_1, False)
    element.name = b"\xff"
    with pytest.raises(UnicodeDecodeError):
        repr(element)


# ---- layouts ---------------------------------------------------------------------------------------


def test_empty_layouts():
    for layout in (rb.BufferLayout(), rb.BufferLayout([])):
        assert (len(layout), layout.num_elements, layout.stride) == (0, 0, 0)
        assert repr(layout) == "BufferLayout(stride=0, elements=[])"


def test_list_form_builds_elements_with_offsets_and_stride():
    layout = rb.BufferLayout([["position", ET.FLOAT_3, False], ["uv", ET.FLOAT_2, True], ["ids", ET.INT_4, False]])
    assert (len(layout), layout.num_elements, layout.stride) == (3, 3, 36)
    assert [(e.name, e.type, e.count, e.size, e.offset, e.normalized) for e in layout] == [
        ("position", ET.FLOAT_3, 3, 12, 0, False),
        ("uv", ET.FLOAT_2, 2, 8, 12, True),
        ("ids", ET.INT_4, 4, 16, 20, False),
    ]


def test_list_form_accepts_subclasses_and_cuts_names_at_nul():
    class MyList(list):
        pass

    class MyStr(str):
        pass

    layout = rb.BufferLayout(MyList([MyList([MyStr("po\0s"), ET.FLOAT_1, True])]))
    assert (layout[0].name, layout[0].normalized) == ("po", True)


@pytest.mark.parametrize(
    "items, message",
    [
        ([("p", ET.FLOAT_3, False)], LIST_ITEM_MESSAGE),
        ([rb.BufferElement()], LIST_ITEM_MESSAGE),
        ([["p", ET.FLOAT_3, False], "p"], LIST_ITEM_MESSAGE),
        ([["p", ET.FLOAT_3]], LIST_LENGTH_MESSAGE),
        ([["p", ET.FLOAT_3, False, 0]], LIST_LENGTH_MESSAGE),
        ([[]], LIST_LENGTH_MESSAGE),
        ([["p", 2, False]], LIST_TYPES_MESSAGE),
        ([["p", ET.FLOAT_3, 1]], LIST_TYPES_MESSAGE),
        ([["p", ET.FLOAT_3, np.bool_(True)]], LIST_TYPES_MESSAGE),
        ([["p", ET.FLOAT_3, None]], LIST_TYPES_MESSAGE),
        ([[b"p", ET.FLOAT_3, False]], LIST_TYPES_MESSAGE),
        ([["p", rb.BufferUsage.STATIC, False]], LIST_TYPES_MESSAGE),
        ([["ok", ET.FLOAT_1, False], [1, 2, 3]], LIST_TYPES_MESSAGE),
    ],
)
def test_list_form_refusals(items, message):
    with pytest.raises(RuntimeError) as error:
        rb.BufferLayout(items)
    assert str(error.value) == message


@pytest.mark.parametrize("argument", [(), (["p", ET.FLOAT_3, False],), None, "abc", rb.BufferLayout()])
def test_layout_takes_only_a_list(argument):
    with pytest.raises(TypeError):
        rb.BufferLayout(argument)


def test_add_element_places_a_copy_after_the_last():
    layout = layout_of(ET.FLOAT_3)
    element = rb.BufferElement("big", ET.FLOAT_1, False)
    element.size, element.offset = 100, 7
    layout.AddElement(element)
    layout.AddElement(rb.BufferElement("next", ET.INT_2, False))
    element.name = "changed"
    assert [(e.name, e.offset) for e in layout] == [("a0", 0), ("big", 12), ("next", 112)]
    assert layout.stride == 120


def test_reads_return_copies():
    layout = layout_of(ET.FLOAT_3, ET.FLOAT_2)
    element = layout[0]
    element.offset = 99
    element.name = "other"
    layout.GetElementByIndex(1).offset = 99
    assert (layout[0].offset, layout[0].name, layout[1].offset) == (0, "a0", 12)


def test_index_checks():
    layout = layout_of(ET.FLOAT_3, ET.FLOAT_2)
    assert layout.GetElementByIndex(1).type == ET.FLOAT_2
    for read in (layout.GetElementByIndex, layout.__getitem__):
        with pytest.raises(IndexError, match="index 2 is out of range"):
            read(2)
        with pytest.raises(IndexError):
            read(2**64 - 1)
        with pytest.raises(TypeError):
            read(-1)
        with pytest.raises(TypeError):
            read(2**64)
    assert len(list(layout)) == 2  # iteration ends at the IndexError


def test_stride_beyond_32_bits_is_refused_and_the_layout_kept():
    element = rb.BufferElement("huge", ET.FLOAT_1, False)
    element.size = 2**32 - 9
    layout = layout_of(ET.FLOAT_2)
    layout.AddElement(element)
    assert layout.stride == 2**32 - 1
    with pytest.raises(OverflowError, match="stride"):
        layout.AddElement(rb.BufferElement("one_more", ET.FLOAT_1, False))
    assert (len(layout), layout.stride) == (2, 2**32 - 1)
    with pytest.raises(OverflowError):
        rb.BufferLayout([["a", ET.FLOAT_3, False]]).AddElement(element)


def test_layout_repr():
    assert repr(layout_of(ET.INT_1)) == (
        "BufferLayout(stride=4, elements=[BufferElement(name=a0, type=INT_1, count=1, size=4, offset=0, "
        "normalized=False)])"
    )


# ---- vertex buffers: the data in GL equals the data given -----------------------------------------


VERTICES = np.arange(12, dtype=np.float32).reshape(4, 3) * 1.5 - 3


@pytest.mark.smoke
def test_float32_array_is_uploaded_as_given(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, VERTICES)
    assert vertex_buffer.size == 48
    assert buffer_bytes(gl, vertex_buffer.opengl_id) == VERTICES.tobytes()


GRID = (np.arange(96, dtype=np.float64).reshape(8, 12) / 7).astype(np.float32)


@pytest.mark.smoke
@pytest.mark.parametrize(
    "make",
    [
        pytest.param(lambda: VERTICES.astype(np.float64), id="float64"),
        pytest.param(lambda: np.asfortranarray(VERTICES), id="fortran"),
        pytest.param(lambda: GRID[::2, 1:10:3], id="strided"),
        pytest.param(lambda: GRID[::-1, ::-1], id="reversed"),
        pytest.param(lambda: GRID.T, id="transposed"),
        pytest.param(lambda: GRID[2:5], id="c-contiguous-slice"),
        pytest.param(lambda: GRID.astype(">f4"), id="big-endian"),
        pytest.param(lambda: np.broadcast_to(np.float32(2.5), (3, 5)), id="broadcast"),
        pytest.param(lambda: [[1, 2, 3], [4, 5, 6]], id="nested-list"),
        pytest.param(lambda: np.arange(6, dtype=np.int32), id="int32"),
        pytest.param(lambda: np.float32(4.0), id="scalar"),
    ],
)
def test_any_array_layout_is_read_in_logical_order(gl, make):
    data = make()
    expected = np.ascontiguousarray(data, dtype=np.float32)
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), DYNAMIC, data)
    assert vertex_buffer.size == expected.nbytes
    assert buffer_bytes(gl, vertex_buffer.opengl_id) == expected.tobytes()
    vertex_buffer.UpdateData(data)
    assert buffer_bytes(gl, vertex_buffer.opengl_id) == expected.tobytes()


def test_empty_array_gives_an_empty_buffer(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, np.empty((0, 3), np.float32))
    assert vertex_buffer.size == 0
    assert buffer_bytes(gl, vertex_buffer.opengl_id) == b""


def _traced_peak_during(call):
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        tracemalloc.reset_peak()
        call()
        return tracemalloc.get_traced_memory()[1] - before
    finally:
        tracemalloc.stop()


def test_c_contiguous_float32_is_not_copied_other_input_is_copied_once(gl):
    """NumPy reports its allocations to tracemalloc, so a copy made by the binding layer shows in the peak."""
    nbytes = 16 << 20
    dense = np.ones(nbytes // 4, np.float32)
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_1), DYNAMIC, dense)
    assert _traced_peak_during(lambda: vertex_buffer.UpdateData(dense)) < nbytes // 16
    assert _traced_peak_during(lambda: rb.VertexBuffer(layout_of(ET.FLOAT_1), DYNAMIC, dense)) < nbytes // 16
    as_float64 = dense.astype(np.float64)
    assert nbytes <= _traced_peak_during(lambda: vertex_buffer.UpdateData(as_float64)) < 2 * nbytes
    indices = np.arange(nbytes // 4, dtype=np.uint32)
    assert _traced_peak_during(lambda: rb.IndexBuffer(STATIC, indices)) < nbytes // 16


def test_update_data_writes_in_place_or_grows(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_1), DYNAMIC, np.zeros(8, np.float32))
    buffer_id = vertex_buffer.opengl_id
    vertex_buffer.UpdateData(np.array([1, 2, 3], np.float32))
    assert vertex_buffer.size == 32
    assert buffer_bytes(gl, buffer_id) == np.array([1, 2, 3, 0, 0, 0, 0, 0], np.float32).tobytes()
    larger = np.arange(10, dtype=np.float32)
    vertex_buffer.UpdateData(larger)
    assert (vertex_buffer.size, vertex_buffer.opengl_id) == (40, buffer_id)
    assert buffer_bytes(gl, buffer_id) == larger.tobytes()
    vertex_buffer.UpdateData(np.empty(0, np.float32))
    assert buffer_bytes(gl, buffer_id) == larger.tobytes()


def test_resize_reallocates_in_bytes(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_1), DYNAMIC, VERTICES)
    vertex_buffer.Resize(buffer_size=1024)
    assert vertex_buffer.size == 1024
    assert len(buffer_bytes(gl, vertex_buffer.opengl_id)) == 1024
    vertex_buffer.Resize(0)
    assert vertex_buffer.size == 0


def test_vertex_buffer_reads(gl):
    layout = layout_of(ET.FLOAT_3, ET.INT_1)
    vertex_buffer = rb.VertexBuffer(layout, DYNAMIC, VERTICES)
    assert vertex_buffer.usage == DYNAMIC
    assert vertex_buffer.opengl_id > 0
    copy = vertex_buffer.layout
    assert copy is not vertex_buffer.layout
    copy.AddElement(rb.BufferElement())
    layout.AddElement(rb.BufferElement())
    assert (vertex_buffer.layout.num_elements, vertex_buffer.layout.stride) == (2, 16)
    assert repr(vertex_buffer) == (
        f"VertexBuffer(opengl_id={vertex_buffer.opengl_id}, size=48, usage=DYNAMIC, layout={vertex_buffer.layout!r})"
    )
    for name in ("layout", "size", "usage", "opengl_id"):
        with pytest.raises(AttributeError):
            setattr(vertex_buffer, name, getattr(vertex_buffer, name))


def test_bind_and_unbind(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, VERTICES)
    index_buffer = rb.IndexBuffer(STATIC, [0, 1, 2])
    vertex_array = rb.VertexArray()
    vertex_array.Bind()
    vertex_buffer.Bind()
    index_buffer.Bind()
    assert gl.glGetIntegerv(gl.GL_VERTEX_ARRAY_BINDING) == vertex_array.opengl_id
    assert gl.glGetIntegerv(gl.GL_ARRAY_BUFFER_BINDING) == vertex_buffer.opengl_id
    assert gl.glGetIntegerv(gl.GL_ELEMENT_ARRAY_BUFFER_BINDING) == index_buffer.opengl_id
    index_buffer.Unbind()
    vertex_buffer.Unbind()
    assert gl.glGetIntegerv(gl.GL_ELEMENT_ARRAY_BUFFER_BINDING) == 0
    assert gl.glGetIntegerv(gl.GL_ARRAY_BUFFER_BINDING) == 0
    vertex_array.Unbind()
    assert gl.glGetIntegerv(gl.GL_VERTEX_ARRAY_BINDING) == 0


# ---- index buffers ---------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "indices",
    [
        pytest.param([0, 1, 2], id="list"),
        pytest.param(np.array([0, 1, 2], np.uint32), id="uint32"),
        pytest.param(np.array([0, 1, 2], np.int64), id="int64"),
        pytest.param(np.arange(12, dtype=np.uint32)[::-3], id="reversed-strided"),
    ],
)
def test_index_buffer_holds_the_indices(gl, indices):
    expected = np.ascontiguousarray(indices, dtype=np.uint32)
    index_buffer = rb.IndexBuffer(STATIC, indices)
    assert index_buffer.count == expected.size
    assert buffer_bytes(gl, index_buffer.opengl_id) == expected.tobytes()
    assert repr(index_buffer) == f"IndexBuffer(opengl_id={index_buffer.opengl_id}, count={expected.size}, usage=STATIC)"


def test_buffer_creation_leaves_the_callers_bindings(gl):
    vertex_array = rb.VertexArray()
    vertex_array.Bind()
    try:
        vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, VERTICES)
        rb.IndexBuffer(STATIC, [0, 1, 2])
        vertex_buffer.UpdateData(VERTICES)
        vertex_buffer.Resize(4)
        assert gl.glGetIntegerv(gl.GL_ELEMENT_ARRAY_BUFFER_BINDING) == 0
        assert gl.glGetIntegerv(gl.GL_ARRAY_BUFFER_BINDING) == 0
        assert gl.glGetIntegerv(gl.GL_VERTEX_ARRAY_BINDING) == vertex_array.opengl_id
    finally:
        vertex_array.Unbind()


# ---- vertex arrays: attribute state in GL -----------------------------------------------------------


def test_float_layout_sets_float_attributes(gl):
    layout = rb.BufferLayout([["position", ET.FLOAT_3, False], ["uv", ET.FLOAT_2, True], ["w", ET.FLOAT_1, False]])
    vertex_buffer = rb.VertexBuffer(layout, STATIC, np.zeros((4, 6), np.float32))
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(vertex_buffer)
    assert (vertex_array.num_attribs, vertex_array.num_buffers) == (3, 1)
    vertex_array.Bind()
    try:
        states = [attribute_state(gl, i) for i in range(4)]
    finally:
        vertex_array.Unbind()
    common = {
        "enabled": 1,
        "type": gl.GL_FLOAT,
        "stride": 24,
        "integer": 0,
        "divisor": 0,
        "buffer": vertex_buffer.opengl_id,
    }
    assert states[0] == {**common, "size": 3, "normalized": 0, "offset": 0}
    assert states[1] == {**common, "size": 2, "normalized": 1, "offset": 12}
    assert states[2] == {**common, "size": 1, "normalized": 0, "offset": 20}
    assert states[3]["enabled"] == 0


def test_integer_layout_and_instanced_buffer_continue_the_numbering(gl):
    per_vertex = rb.VertexBuffer(layout_of(ET.FLOAT_2, ET.INT_3), STATIC, np.zeros(20, np.float32))
    per_instance = rb.VertexBuffer(
        rb.BufferLayout([["id", ET.INT_1, False], ["colour", ET.FLOAT_4, True]]), DYNAMIC, np.zeros(10, np.float32)
    )
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(per_vertex)
    vertex_array.AddVertexBuffer(buffer=per_instance, is_instanced=True)
    assert (vertex_array.num_attribs, vertex_array.num_buffers) == (4, 2)
    vertex_array.Bind()
    try:
        states = [attribute_state(gl, i) for i in range(4)]
    finally:
        vertex_array.Unbind()
    fields = ("size", "type", "integer", "offset", "stride", "divisor", "buffer")
    assert [tuple(state[f] for f in fields) for state in states] == [
        (2, gl.GL_FLOAT, 0, 0, 20, 0, per_vertex.opengl_id),
        (3, gl.GL_INT, 1, 8, 20, 0, per_vertex.opengl_id),
        (1, gl.GL_INT, 1, 0, 20, 1, per_instance.opengl_id),
        (4, gl.GL_FLOAT, 0, 4, 20, 1, per_instance.opengl_id),
    ]
    assert all(s["enabled"] for s in states)
    assert states[3]["normalized"] == 1


def test_add_vertex_buffer_leaves_the_callers_bindings(gl):
    other = rb.VertexBuffer(layout_of(ET.FLOAT_1), STATIC, VERTICES)
    other.Bind()
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, VERTICES))
    vertex_array.SetIndexBuffer(rb.IndexBuffer(STATIC, [0, 1, 2]))
    assert gl.glGetIntegerv(gl.GL_VERTEX_ARRAY_BINDING) == 0
    assert gl.glGetIntegerv(gl.GL_ARRAY_BUFFER_BINDING) == other.opengl_id
    other.Unbind()


def test_index_buffer_is_attached_to_the_vertex_array(gl):
    first = rb.IndexBuffer(STATIC, [0, 1, 2])
    second = rb.IndexBuffer(DYNAMIC, [2, 1, 0, 3])
    vertex_array = rb.VertexArray()
    vertex_array.SetIndexBuffer(first)
    vertex_array.SetIndexBuffer(second)
    vertex_array.Bind()
    try:
        assert gl.glGetIntegerv(gl.GL_ELEMENT_ARRAY_BUFFER_BINDING) == second.opengl_id
    finally:
        vertex_array.Unbind()
    assert repr(vertex_array) == (
        f"VertexArray(opengl_id={vertex_array.opengl_id}, num_attribs=0, num_buffers=0, index_buffer={second!r})"
    )


@pytest.mark.parametrize(
    "change, message",
    [
        (lambda e: setattr(e, "count", 0), "has 0 components"),
        (lambda e: setattr(e, "count", 5), "has 5 components"),
        (lambda e: setattr(e, "type", ET(8)), "unknown type 8"),
    ],
)
def test_layouts_gl_cannot_take_are_refused_before_any_change(gl, change, message):
    element = rb.BufferElement("bad", ET.FLOAT_2, False)
    change(element)
    layout = layout_of(ET.FLOAT_3)
    layout.AddElement(element)
    vertex_array = rb.VertexArray()
    with pytest.raises(ValueError, match=message):
        vertex_array.AddVertexBuffer(rb.VertexBuffer(layout, STATIC, VERTICES))
    assert (vertex_array.num_attribs, vertex_array.num_buffers) == (0, 0)
    vertex_array.Bind()
    try:
        assert attribute_state(gl, 0)["enabled"] == 0
    finally:
        vertex_array.Unbind()


def test_more_attributes_than_the_context_has_are_refused(gl):
    limit = int(gl.glGetIntegerv(gl.GL_MAX_VERTEX_ATTRIBS))
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(rb.VertexBuffer(layout_of(*[ET.FLOAT_1] * (limit - 1)), STATIC, VERTICES))
    expected = f"needs {limit + 1} vertex attributes in total, this OpenGL context has {limit}"
    with pytest.raises(ValueError, match=expected):
        vertex_array.AddVertexBuffer(rb.VertexBuffer(layout_of(ET.FLOAT_1, ET.FLOAT_1), STATIC, VERTICES))
    assert (vertex_array.num_attribs, vertex_array.num_buffers) == (limit - 1, 1)


@pytest.mark.parametrize("method, argument", [("AddVertexBuffer", "vertex"), ("SetIndexBuffer", "index")])
def test_none_for_a_buffer_is_refused_with_valueerror(gl, method, argument):
    vertex_array = rb.VertexArray()
    with pytest.raises(ValueError, match=f"no {argument} buffer given"):
        getattr(vertex_array, method)(None)
    assert (vertex_array.num_attribs, vertex_array.num_buffers) == (0, 0)
    assert repr(vertex_array).endswith("index_buffer=None)")


# ---- ownership ---------------------------------------------------------------------------------------


def test_vertex_array_keeps_its_buffers_alive(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, VERTICES)
    index_buffer = rb.IndexBuffer(STATIC, [0, 1, 2])
    vertex_id, index_id = vertex_buffer.opengl_id, index_buffer.opengl_id
    refcounts = sys.getrefcount(vertex_buffer), sys.getrefcount(index_buffer)
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(vertex_buffer)
    vertex_array.SetIndexBuffer(index_buffer)
    assert (sys.getrefcount(vertex_buffer), sys.getrefcount(index_buffer)) == refcounts  # no Python keep-alive
    del vertex_buffer, index_buffer
    gc.collect()
    assert vertex_array.num_buffers == 1
    assert gl.glIsBuffer(vertex_id) and gl.glIsBuffer(index_id)
    assert buffer_bytes(gl, vertex_id) == VERTICES.tobytes()
    array_id = vertex_array.opengl_id
    del vertex_array
    gc.collect()
    assert not gl.glIsVertexArray(array_id)
    assert not gl.glIsBuffer(vertex_id) and not gl.glIsBuffer(index_id)


def test_buffer_outlives_the_vertex_array_through_its_python_object(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, VERTICES)
    vertex_array = rb.VertexArray()
    vertex_array.AddVertexBuffer(vertex_buffer)
    del vertex_array
    gc.collect()
    assert gl.glIsBuffer(vertex_buffer.opengl_id)
    assert buffer_bytes(gl, vertex_buffer.opengl_id) == VERTICES.tobytes()


# ---- argument errors ---------------------------------------------------------------------------------


@pytest.mark.parametrize(
    "make",
    [
        pytest.param(lambda layout: rb.VertexBuffer(layout, 1, VERTICES), id="usage-int"),
        pytest.param(lambda layout: rb.VertexBuffer([["p", ET.FLOAT_3, False]], STATIC, VERTICES), id="layout-list"),
        pytest.param(lambda layout: rb.VertexBuffer(layout, STATIC, {"a": 1}), id="data-dict"),
        pytest.param(lambda layout: rb.VertexBuffer(layout, STATIC, ["x", "y"]), id="data-text"),
        pytest.param(lambda layout: rb.VertexBuffer(layout=layout, usage=STATIC, data=VERTICES), id="keywords"),
        pytest.param(lambda layout: rb.IndexBuffer(0, [0, 1, 2]), id="index-usage-int"),
        pytest.param(lambda layout: rb.IndexBuffer(STATIC, None), id="indices-none"),
        pytest.param(lambda layout: rb.IndexBuffer(STATIC, [2**70]), id="index-beyond-64-bits"),
    ],
)
def test_constructor_arguments_of_the_wrong_type(gl, make):
    with pytest.raises(TypeError):
        make(layout_of(ET.FLOAT_3))


def test_usage_that_names_no_member_is_refused(gl):
    with pytest.raises(ValueError, match="unknown buffer usage 7"):
        rb.VertexBuffer(layout_of(ET.FLOAT_3), rb.BufferUsage(7), VERTICES)
    with pytest.raises(ValueError, match="unknown buffer usage 7"):
        rb.IndexBuffer(rb.BufferUsage(7), [0, 1, 2])


def test_method_arguments_of_the_wrong_type(gl):
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_3), STATIC, VERTICES)
    index_buffer = rb.IndexBuffer(STATIC, [0, 1, 2])
    vertex_array = rb.VertexArray()
    for call in (
        lambda: vertex_buffer.Resize(-1),
        lambda: vertex_buffer.Resize(2**32),
        lambda: vertex_buffer.Resize(1.5),
        lambda: vertex_buffer.UpdateData(object()),
        lambda: vertex_array.AddVertexBuffer(index_buffer),
        lambda: vertex_array.AddVertexBuffer(vertex_buffer, "yes"),
        lambda: vertex_array.SetIndexBuffer(vertex_buffer),
        lambda: vertex_array.SetIndexBuffer(buffer=index_buffer),
    ):
        with pytest.raises(TypeError):
            call()
    assert (vertex_buffer.size, vertex_array.num_buffers) == (48, 0)
    for name in ("opengl_id", "num_attribs", "num_buffers"):
        with pytest.raises(AttributeError):
            setattr(vertex_array, name, 1)
    with pytest.raises(AttributeError):
        index_buffer.count = 1


# ---- sizes that do not fit 32 bits (sparse files: nothing is read or allocated) ------------------------


def _sparse_array(tmp_path, dtype, count):
    path = tmp_path / "sparse.bin"
    with open(path, "wb") as file:
        file.truncate(count * np.dtype(dtype).itemsize)
    return np.memmap(path, dtype=dtype, mode="r", shape=(count,))


def test_vertex_data_of_2_to_the_30_floats_is_refused(gl, tmp_path):
    data = _sparse_array(tmp_path, np.float32, 2**30)
    with pytest.raises(OverflowError, match="1073741824 floats"):
        rb.VertexBuffer(layout_of(ET.FLOAT_1), STATIC, data)
    vertex_buffer = rb.VertexBuffer(layout_of(ET.FLOAT_1), STATIC, VERTICES)
    with pytest.raises(OverflowError, match="1073741824 floats"):
        vertex_buffer.UpdateData(data)
    assert vertex_buffer.size == 48


def test_index_data_of_2_to_the_32_indices_is_refused(gl, tmp_path):
    with pytest.raises(OverflowError, match="4294967296 indices"):
        rb.IndexBuffer(STATIC, _sparse_array(tmp_path, np.uint32, 2**32))


# ---- GL out of memory (a child with a capped address space; sparse files: nothing is read) ------------

OUT_OF_MEMORY_CASES = {
    "VertexBuffer(huge)": (
        "rb.VertexBuffer(layout, DYNAMIC, huge)",
        "VertexBuffer of 1610612736 bytes could not be made: OpenGL is out of memory",
    ),
    "IndexBuffer(huge)": (
        "rb.IndexBuffer(DYNAMIC, huge.view(np.uint32))",
        "IndexBuffer of 1610612736 bytes could not be made: OpenGL is out of memory",
    ),
    "Resize(3 GiB)": (
        "vertex_buffer.Resize(3 << 30)",
        "VertexBuffer.Resize to 3221225472 bytes failed: OpenGL is out of memory (GL_OUT_OF_MEMORY); "
        "the buffer keeps its 32 bytes and their contents",
    ),
    "UpdateData(huge)": (
        "vertex_buffer.UpdateData(huge)",
        "VertexBuffer.UpdateData to 1610612736 bytes failed: OpenGL is out of memory",
    ),
}


@pytest.fixture(scope="module")
def out_of_memory_outcomes(egl_window, tmp_path_factory):
    huge_file = tmp_path_factory.mktemp("oom") / "huge.bin"
    with open(huge_file, "wb") as f:
        f.truncate(3 << 29)
    code = f"""
        import json
        import numpy as np
        from OpenGL import GL
        import renderer_bindings as rb
        from gl_readback import buffer_bytes, attribute_state
        DYNAMIC = rb.BufferUsage.DYNAMIC
        window = rb.Window(16, 16, rb.WindowBackend.TYPE_EGL)
        layout = rb.BufferLayout([["v", rb.ElementType.FLOAT_1, False]])
        contents = np.arange(8, dtype=np.float32)
        vertex_buffer = rb.VertexBuffer(layout, DYNAMIC, contents)
        vertex_array = rb.VertexArray()
        vertex_array.AddVertexBuffer(vertex_buffer)
        huge = np.memmap({str(huge_file)!r}, np.float32, "r")  # 1.5 GiB of address space, never read
        {cap_address_space_code(512 << 20)}
        for case, expression in {[(case, expression) for case, (expression, _) in OUT_OF_MEMORY_CASES.items()]!r}:
            try:
                eval(expression)
                outcome = {{"raised": None}}
            except Exception as error:
                outcome = {{"raised": type(error).__name__, "message": str(error)}}
            vertex_array.Bind()
            outcome.update(case=case, size=vertex_buffer.size, opengl_id=vertex_buffer.opengl_id,
                           contents=buffer_bytes(GL, vertex_buffer.opengl_id) == contents.tobytes(),
                           attribute_buffer=attribute_state(GL, 0)["buffer"], gl_error=int(GL.glGetError()))
            vertex_array.Unbind()
            print(json.dumps(outcome), flush=True)
        vertex_buffer.UpdateData(np.ones(16, np.float32))  # still usable, and growing works
        print(json.dumps({{"case": "after", "size": vertex_buffer.size}}))
        """
    child = run_python(code.replace("\n        ", "\n"), env=env_where_allocations_may_fail(), timeout=120)
    lines = [json.loads(line) for line in child.stdout.splitlines() if line.startswith("{")]
    return {line.pop("case"): line for line in lines}, child


@pytest.mark.parametrize("case", OUT_OF_MEMORY_CASES)
def test_gl_out_of_memory_raises_memory_error_and_keeps_the_buffer(out_of_memory_outcomes, case):
    outcomes, child = out_of_memory_outcomes
    assert case in outcomes, f"exit {child.returncode}\n{child.stderr[-3000:]}"
    outcome = outcomes[case]
    assert outcome.pop("raised") == "MemoryError"
    assert OUT_OF_MEMORY_CASES[case][1] in outcome.pop("message")
    first_id = outcome["opengl_id"]
    assert outcome == {"size": 32, "opengl_id": first_id, "contents": True, "attribute_buffer": first_id, "gl_error": 0}


def test_buffer_stays_usable_after_gl_out_of_memory(out_of_memory_outcomes):
    outcomes, child = out_of_memory_outcomes
    assert outcomes.get("after") == {"size": 64}, f"exit {child.returncode}\n{child.stderr[-3000:]}"
    assert child.returncode == 0


# ---------------------------------------------------------------- buffers past 2 GiB

BIG_BUFFER_SCRIPT = """
import sys
import numpy as np
from OpenGL import GL
from OpenGL.raw.GL.VERSION.GL_1_5 import glGetBufferSubData
import renderer_bindings as rb

size = int(sys.argv[1])
window = rb.Window(8, 8, rb.WindowBackend.TYPE_EGL)
layout = rb.BufferLayout([["v", rb.ElementType.FLOAT_1, False]])
buffer = rb.VertexBuffer(layout, rb.BufferUsage.DYNAMIC, np.arange(4, dtype=np.float32))


def floats_at(offset, count):
    out = np.zeros(count, np.float32)
    GL.glBindBuffer(GL.GL_COPY_READ_BUFFER, buffer.opengl_id)
    glGetBufferSubData(GL.GL_COPY_READ_BUFFER, offset, count * 4, out)
    GL.glBindBuffer(GL.GL_COPY_READ_BUFFER, 0)
    return out.tolist()


head = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0]
buffer.Resize(size)
buffer.UpdateData(np.array(head, np.float32))  # written into the big storage
print("resized", buffer.size == size, floats_at(0, 8) == head, flush=True)
if size // 4 + 2 < 2**30:  # a float array of more than 4 GiB is refused before anything changes
    grown = np.zeros(size // 4 + 2, np.float32)
    grown[:8], grown[-1] = head, 9.0
    buffer.UpdateData(grown)  # grows: the old storage is copied aside first, in pieces
    print("grown", buffer.size == grown.nbytes, floats_at(0, 8) == head, floats_at(grown.nbytes - 4, 1) == [9.0])
    del grown
buffer.Resize(2)  # copies the big storage aside, in pieces
print("shrunk", buffer.size, GL.glGetError())
"""


# Real allocations of 2 to 4 GiB (and as much again for the copy aside): slow, and never two at once.
@pytest.mark.slow
@pytest.mark.parametrize("size", [2**31, 2**31 + 1, 2**32 - 1])
def test_buffers_past_2_gib_resize_and_grow_with_their_data_intact(egl_window, size):
    child = run_python(BIG_BUFFER_SCRIPT, size, timeout=900)
    assert child.returncode == 0, child.stderr[-3000:]
    lines = child.stdout.splitlines()
    assert lines[0] == "resized True True"
    if size < 2**32 - 1:
        assert lines[1] == "grown True True True"
    assert lines[-1] == "shrunk 2 0"
