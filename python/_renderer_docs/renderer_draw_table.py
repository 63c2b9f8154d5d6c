"""The docstrings of renderer_draw: DOCS[qualified name] ("" is the module's own)."""

from .common import ARRAY_IN

# The GL constants the functions take by name. Each list is the C++ table's, in its order; a test gives each
# function a name it does not know and compares the names its error lists with these.
COMPARE_FUNCTIONS = ("never", "less", "equal", "lequal", "greater", "notequal", "gequal", "always")
BLEND_FACTORS = (
    "zero", "one", "src_color", "one_minus_src_color", "dst_color", "one_minus_dst_color", "src_alpha",
    "one_minus_src_alpha", "dst_alpha", "one_minus_dst_alpha", "constant_color", "one_minus_constant_color",
    "constant_alpha", "one_minus_constant_alpha", "src_alpha_saturate",
)  # fmt: skip
BLEND_EQUATIONS = ("add", "subtract", "reverse_subtract", "min", "max")
CULL_FACES = ("back", "front", "front_and_back")
FRONT_FACES = ("ccw", "cw")
POLYGON_MODES = ("fill", "line", "point")
STENCIL_OPERATIONS = ("keep", "zero", "replace", "incr", "incr_wrap", "decr", "decr_wrap", "invert")
MIN_FILTERS = (
    "nearest", "linear", "nearest_mipmap_nearest", "linear_mipmap_nearest", "nearest_mipmap_linear",
    "linear_mipmap_linear",
)  # fmt: skip
MAG_FILTERS = ("nearest", "linear")
WRAP_MODES = ("repeat", "mirrored_repeat", "clamp_to_edge", "clamp_to_border")
BARRIERS = (
    "all", "shader_storage", "storage", "uniform", "vertex_attrib_array", "element_array", "command", "buffer_update",
    "texture_fetch", "shader_image_access", "texture_update", "framebuffer", "atomic_counter",
    "transform_feedback", "pixel_buffer", "client_mapped_buffer", "query_buffer",
)  # fmt: skip
QUERY_KINDS = (
    "time_elapsed", "samples_passed", "any_samples_passed", "primitives_generated",
    "transform_feedback_primitives_written",
)  # fmt: skip
BUFFER_BINDINGS = ("uniform", "storage", "shader_storage", "transform_feedback", "atomic_counter")
TEXTURE_FORMATS = (
    *(f"{channels}{kind}" for kind in ("8", "8ui", "8i", "16ui", "16", "16i", "32ui", "32i", "16f", "32f")
      for channels in ("r", "rg", "rgb", "rgba")),
    "depth16", "depth24", "depth32f", "depth24_stencil8", "depth32f_stencil8",
)  # fmt: skip


def literal(names):
    """The annotation that admits exactly these names."""
    return "typing.Literal[" + ", ".join(repr(name) for name in names) + "]"


_PIXELS = "numpy.typing.NDArray[typing.Any]"
_FORMAT = f"{literal(TEXTURE_FORMATS)} | None"
_COMPARE = literal(COMPARE_FUNCTIONS)
_BLEND = literal(BLEND_FACTORS)
_STENCIL = literal(STENCIL_OPERATIONS)
_INDEX = "typing.SupportsIndex"
# (x, y, width, height); None reads the whole image.
_RECT = "collections.abc.Sequence[typing.SupportsIndex] | None"
# A texture, (texture, layer) or (texture, {"layer": i, "level": n}).
_ATTACHMENT = (
    "TypedTexture | tuple[TypedTexture, typing.SupportsIndex] | tuple[TypedTexture, dict[str, typing.SupportsIndex]]"
)


def _texture_init(kind):
    return (f"def __init__(self, array: {_PIXELS}, *, mipmaps: bool = False, format: {_FORMAT} = None) -> None",)


def _empty(kind, sizes):
    sizes = ", ".join(f"{size}: {_INDEX}" for size in sizes)
    return (f"def empty({sizes}, format: {literal(TEXTURE_FORMATS)}, *, mipmaps: bool = False) -> {kind}",)


# Texture attributes that take GL constants by name (the stubs' annotations of the properties).
ATTRIBUTES = {
    "TypedTexture.min_filter": literal(MIN_FILTERS),
    "TypedTexture.mag_filter": literal(MAG_FILTERS),
    "TypedTexture.compare": f"{_COMPARE} | None",
}


_EXIT = (
    "def __exit__(self, exc_type: type[BaseException] | None, exc_value: BaseException | None,"
    " traceback: types.TracebackType | None, /) -> None",
)

# __exit__ of the classes whose `with` releases them (its parameters named).
_NAMED_EXIT = (
    "def __exit__(self, exc_type: type[BaseException] | None, exc_value: BaseException | None,"
    " traceback: types.TracebackType | None) -> None",
)

SIGNATURES = {
    "RenderTarget.__exit__": _EXIT,
    "Buffer.__enter__": ("def __enter__(self) -> typing.Self",),
    "Buffer.__exit__": _NAMED_EXIT,
    "IndexBuffer.__enter__": ("def __enter__(self) -> typing.Self",),
    "IndexBuffer.__exit__": _NAMED_EXIT,
    "TypedTexture.__enter__": ("def __enter__(self) -> typing.Self",),
    "TypedTexture.__exit__": _NAMED_EXIT,
    "Query.__exit__": _EXIT,
    "Capture.__exit__": _EXIT,
    "CurrentContext.__exit__": _EXIT,
    "RenderTarget.__init__": (
        "def __init__(self, width: typing.SupportsIndex, height: typing.SupportsIndex, samples: typing.SupportsIndex"
        f" = 0, color_format: {literal(TEXTURE_FORMATS)} | list[{literal(TEXTURE_FORMATS)}] = 'rgba8', depth: bool | typing.Literal['texture', 'stencil', 'depth32f_stencil8'] = True)"
        " -> None",
    ),
    "RenderTarget.from_textures": (
        f"def from_textures(*, colors: list[{_ATTACHMENT}] = ..., depth: {_ATTACHMENT} | bool |"
        " typing.Literal['stencil', 'depth32f_stencil8'] | None = None) -> RenderTarget",
    ),
    "RenderTarget.read": (
        f"def read(self, attachment: typing.SupportsIndex = 0, *, rect: {_RECT} = None) -> {_PIXELS}",
    ),
    "RenderTarget.read_into": (
        f"def read_into(self, out: {_PIXELS}, attachment: typing.SupportsIndex = 0, *, rect: {_RECT} = None) -> None",
    ),
    "RenderTarget.color_texture": ("def color_texture(self) -> renderer_bindings.Texture | None",),
    "RenderTarget.depth_texture": ("def depth_texture(self) -> TypedTexture | None",),
    "RenderTarget.depth": ("def depth(self) -> bool | typing.Literal['texture', 'stencil', 'depth32f_stencil8']",),
    "RenderTarget.color_format": ("def color_format(self) -> str | list[str]",),
    "Texture2D.__init__": _texture_init("Texture2D"),
    "TextureArray.__init__": _texture_init("TextureArray"),
    "TextureCube.__init__": _texture_init("TextureCube"),
    "Texture3D.__init__": _texture_init("Texture3D"),
    "IndexBuffer.__init__": (
        "def __init__(self, indices: numpy.typing.NDArray[numpy.uint8] | numpy.typing.NDArray[numpy.uint16] |"
        " numpy.typing.NDArray[numpy.uint32], *, usage: renderer_bindings.BufferUsage = ...) -> None",
    ),
    "TypedTexture.read": (f"def read(self, level: typing.SupportsIndex = 0, *, rect: {_RECT} = None) -> {_PIXELS}",),
    "TypedTexture.write": (
        f"def write(self, array: {_PIXELS}, offset: collections.abc.Sequence[typing.SupportsIndex] = (), level:"
        " typing.SupportsIndex = 0) -> None",
    ),
    "TypedTexture.wrap": (
        f"def wrap(self) -> tuple[{literal(WRAP_MODES)}, ...]",
        f"def wrap(self, mode: {literal(WRAP_MODES)} | collections.abc.Sequence[{literal(WRAP_MODES)}]) -> None",
    ),
    "Texture2D.empty": _empty("Texture2D", ("width", "height")),
    "TextureArray.empty": _empty("TextureArray", ("width", "height", "layers")),
    "TextureCube.empty": _empty("TextureCube", ("size",)),
    "Texture3D.empty": _empty("Texture3D", ("width", "height", "depth")),
    "set_depth_test": (f"def set_depth_test(enabled: bool, *, func: {_COMPARE} = 'less', write: bool = True) -> None",),
    "set_blend": (
        f"def set_blend(enabled: bool, *, src: {_BLEND} = 'src_alpha', dst: {_BLEND} = 'one_minus_src_alpha',"
        f" src_alpha: {_BLEND} | None = None, dst_alpha: {_BLEND} | None = None,"
        f" equation: {literal(BLEND_EQUATIONS)} = 'add') -> None",
    ),
    "set_cull_face": (
        f"def set_cull_face(enabled: bool, *, face: {literal(CULL_FACES)} = 'back',"
        f" front: {literal(FRONT_FACES)} = 'ccw') -> None",
    ),
    "set_polygon_mode": (f"def set_polygon_mode(mode: {literal(POLYGON_MODES)}) -> None",),
    "set_stencil": (
        f"def set_stencil(enabled: bool, *, func: {_COMPARE} = 'always', ref: {_INDEX} = 0, mask: {_INDEX} = 255,"
        f" fail: {_STENCIL} = 'keep', depth_fail: {_STENCIL} = 'keep', pass_: {_STENCIL} = 'keep',"
        f" write_mask: {_INDEX} = 255) -> None",
    ),
    "chosen_egl_device": ("def chosen_egl_device() -> EglDevice | None",),
    "EglDevice.vendor": ("def vendor(self) -> str | None",),
    "EglDevice.renderer": ("def renderer(self) -> str | None",),
    "EglDevice.drm_node": ("def drm_node(self) -> str | None",),
    "Query.__init__": (f"def __init__(self, kind: {literal(QUERY_KINDS)}) -> None",),
    "Query.kind": (f"def kind(self) -> {literal(QUERY_KINDS)}",),
    "Buffer.bind_base": (f"def bind_base(self, kind: {literal(BUFFER_BINDINGS)}, index: {_INDEX}) -> None",),
    # Any array of four numbers, or a zentrova.Vector4f.
    "clear": (
        f"def clear(*, color: {ARRAY_IN} | None = None, depth: typing.SupportsFloat | None = None,"
        f" stencil: {_INDEX} | None = None) -> None",
    ),
    "TypedTexture._repr_png_": ("def _repr_png_(self) -> bytes | None",),
    "RenderTarget._repr_png_": ("def _repr_png_(self) -> bytes | None",),
    "to_image": (
        f"def to_image(array: {ARRAY_IN}, *, vmin: typing.SupportsFloat | None = None, vmax:"
        " typing.SupportsFloat | None = None, cmap: typing.Literal['viridis', 'magma', 'gray'] = 'viridis')"
        " -> numpy.typing.NDArray[numpy.uint8]",
    ),
    "blit": (
        "def blit(source: RenderTarget, destination: RenderTarget | renderer_bindings.Window, *,"
        " filter: typing.Literal['nearest', 'linear'] = 'nearest') -> None",
    ),
    # Pixels are taken as uint8 arrays only, without a cast.
    "update_texture": (
        "def update_texture(texture: renderer_bindings.Texture, array: numpy.typing.NDArray[numpy.uint8],"
        " x: typing.SupportsIndex = 0, y: typing.SupportsIndex = 0) -> None",
    ),
    "save_image": (
        "def save_image(path: str | os.PathLike[str], array: numpy.typing.NDArray[numpy.uint8],"
        " quality: typing.SupportsIndex = 90, *, fast: bool = False) -> None",
    ),
    "read_pixels": ("def read_pixels(window: renderer_bindings.Window) -> numpy.typing.NDArray[numpy.uint8]",),
    "RenderTarget.read_depth": (
        f"def read_depth(self, *, rect: {_RECT} = None) -> numpy.typing.NDArray[numpy.float32]",
    ),
    # Buffers and commands take NumPy arrays of any numeric dtype as they are (no cast, no lists).
    "Buffer.__init__": (
        "def __init__(self, data: numpy.typing.NDArray[typing.Any] | None = None, *,"
        " size: typing.SupportsIndex | None = None) -> None",
    ),
    "Buffer.write": (
        "def write(self, data: numpy.typing.NDArray[typing.Any], offset: typing.SupportsIndex = 0) -> None",
    ),
    "Buffer.read": (
        "def read(self, dtype: numpy.typing.DTypeLike = 'uint8', count: typing.SupportsIndex | None = None,"
        " offset: typing.SupportsIndex = 0) -> numpy.typing.NDArray[typing.Any]",
    ),
    "Buffer.read_into": (
        "def read_into(self, out: numpy.typing.NDArray[typing.Any], offset: typing.SupportsIndex = 0) -> None",
    ),
    "block_dtype": (
        "def block_dtype(program: renderer_bindings.Program, name: str, *, length: typing.SupportsIndex = 0)"
        " -> numpy.dtype[numpy.void]",
    ),
    "link_program": (
        "def link_program(*shaders: renderer_bindings.Shader, varyings: typing.Sequence[str] = ...,"
        " interleaved: bool = True, name: str | None = None) -> renderer_bindings.Program",
    ),
    "link_buffer": (
        "def link_buffer(vertex_array: renderer_bindings.VertexArray, buffer: Buffer,"
        " program: renderer_bindings.Program, layout: numpy.typing.DTypeLike, *, offset: typing.SupportsIndex = 0,"
        " stride: typing.SupportsIndex | None = None, divisor: typing.SupportsIndex = 0,"
        " normalized: bool | str | typing.Sequence[str] = False, allow_missing: bool = False) -> None",
    ),
    "vertex_array": (
        "def vertex_array(program: renderer_bindings.Program,"
        " content: typing.Iterable[tuple[Buffer | numpy.typing.NDArray[typing.Any], str, typing.Unpack[tuple[str, ...]]]],"
        " index_buffer: renderer_bindings.IndexBuffer | numpy.typing.NDArray[typing.Any] | None = None)"
        " -> renderer_bindings.VertexArray",
    ),
    "Uniforms.__contains__": ("def __contains__(self, name: str) -> bool",),
    "Uniforms.__getitem__": ("def __getitem__(self, name: str) -> typing.Any",),
    "Uniforms.__setitem__": ("def __setitem__(self, name: str, value: typing.Any) -> None",),
    "set_uniform": ("def set_uniform(program: renderer_bindings.Program, name: str, value: typing.Any) -> None",),
    "window": (
        "def window(width: typing.SupportsIndex, height: typing.SupportsIndex,"
        " backend: typing.Literal['auto', 'egl', 'glfw'] = 'auto', gl_version: tuple[int, int] = (3, 3), *,"
        f" title: str | None = None, clear_color: {ARRAY_IN} | None = None) -> renderer_bindings.Window",
    ),
    "Primitive.__reduce_ex__": ("def __reduce_ex__(self, protocol: int) -> tuple[typing.Any, ...]",),
    "EglDevice.__setstate__": ("def __setstate__(self, state: tuple[typing.Any, ...], /) -> None",),
    "EglDevice.__getstate__": ("def __getstate__(self) -> tuple[typing.Any, ...]",),
    "EglDevice.__eq__": ("def __eq__(self, other: object) -> bool",),
    "memory_barrier": (f"def memory_barrier(*kinds: {literal(BARRIERS)}) -> None",),
    "capture": (
        "def capture(buffers: Buffer | typing.Sequence[Buffer], primitive: Primitive = ..., *,"
        " discard: bool = False) -> Capture",
    ),
    "draw_indirect": (
        "def draw_indirect(vertex_array: renderer_bindings.VertexArray, primitive: Primitive,"
        " commands: numpy.typing.NDArray[typing.Any] | Buffer, *, offset: typing.SupportsIndex = 0,"
        " count: typing.SupportsIndex | None = None) -> None",
    ),
    "multi_draw_indirect": (
        "def multi_draw_indirect(vertex_array: renderer_bindings.VertexArray, primitive: Primitive,"
        " commands: numpy.typing.NDArray[typing.Any] | Buffer, *, offset: typing.SupportsIndex = 0,"
        " count: typing.SupportsIndex | None = None) -> None",
    ),
    "current": ("def current(window: renderer_bindings.Window) -> CurrentContext",),
    "CurrentContext.__enter__": ("def __enter__(self) -> renderer_bindings.Window",),
}


DOCS = {
    "": """
        The draw step for renderer_bindings: draw calls, render state, texture units, textures of every
        format and kind, offscreen render targets, readback, camera matrices, attribute linking, shader
        logs and image files, GPU buffers and blocks, programs of any stages, compute, queries, transform
        feedback and indirect draws, so that a frame needs no second GL library. It takes renderer_bindings
        objects directly, and works on the context
        that is current (the last Window created or begun). Everything raises RuntimeError without one.
    """,
    "Primitive": "What draw() assembles from the vertices: POINTS, LINES, LINE_STRIP, TRIANGLES (the default), "
    "TRIANGLE_STRIP, TRIANGLE_FAN, or PATCHES of set_patch_vertices() vertices each for a program with a "
    "TESSELLATION_EVALUATION stage (OpenGL 4.0).",
    "draw": """
        Draws from `vertex_array` with the program that is bound (Program.Bind()): its index buffer's
        indices when it has one, else its vertices in order; `count` items from `first` (default: all from
        `first`), `instances` times (instanced when not 1). The vertex array is bound for the draw only: the
        binding before it is put back. Raises ValueError instead of reading outside a buffer (counted from
        the strides and offsets GL was given and the buffers' sizes): a negative value, a range past the
        end, an index at or beyond the vertex count, more instances than a per-instance buffer holds (a
        divisor of n serving n instances per record; buffers linked by link_buffer count as vertex buffers
        do), or an element buffer in GL that is not the array's index buffer (replaced by a Bind()/Unbind()
        while the array was bound). Primitive.PATCHES needs OpenGL 4.0 and a bound program with a
        TESSELLATION_EVALUATION stage (ValueError otherwise). Raises RuntimeError when no program is bound.
        Inputs linked by name (vertex_array, link_buffer, link_attributes) follow the bound program: the
        first draw with a program resolves where it reads each of them and keeps that for the program, so
        one vertex array serves a depth pass and a lit pass alike; ValueError names an input that program
        declares and the array does not feed (the programs the array was linked with may leave inputs unfed).
    """,
    "make_current": "Makes the context of `window` current on this thread, as Window.Begin() does, without "
    "processing events or clearing.",
    "current": """
        A context manager: `with current(window):` makes the context of `window` current for the block and
        then puts back what was current before it, another window's context, another GL library's, or none.
        `as` gives the window. Raises TypeError for anything but a Window.
    """,
    "CurrentContext": "What current(window) returns: the context manager of one `with` block.",
    "CurrentContext.__enter__": "Makes the window's context current and returns the window.",
    "CurrentContext.__exit__": "Puts back the context that was current before __enter__; exceptions are not "
    "suppressed.",
    "bind_texture": "Makes texture unit `unit` active and binds `texture` there, for a sampler uniform set to "
    "`unit`; the unit keeps the texture alive until another texture of its kind is bound there through "
    "renderer_draw, or the Window goes. Raises ValueError for a unit below 0 or beyond what the context has.",
    "texture_id": "The OpenGL texture name of `texture`, for use with other GL code.",
    "update_texture": """
        Writes `array`, a uint8 NumPy array of shape (height, width, channels), into `texture` at pixel
        (x, y), counted from the image's first row, and into its TextureData; mipmaps are regenerated when
        the texture uses them. The pixels are not cast: other dtypes or shapes raise ValueError, as do a
        channel count other than the texture's and a region outside it.
    """,
    "set_depth_test": "Enables or disables depth testing and sets, in either case, its comparison `func` "
    "(never, less, equal, lequal, greater, notequal, gequal, always) and whether depth is written (`write`, "
    "the depth mask). Unknown names raise ValueError listing the accepted ones, before anything changes.",
    "set_blend": """
        Enables or disables blending and sets, in either case, the factors for colour (`src`, `dst`) and
        alpha (`src_alpha`, `dst_alpha`, by default the colour ones) and the `equation` (add, subtract,
        reverse_subtract, min, max). Factors: zero, one, src_color, one_minus_src_color, dst_color,
        one_minus_dst_color, src_alpha, one_minus_src_alpha, dst_alpha, one_minus_dst_alpha, constant_color,
        one_minus_constant_color, constant_alpha, one_minus_constant_alpha, src_alpha_saturate. The default
        is alpha over: source alpha, one minus source alpha, added. Unknown names raise ValueError listing
        the accepted ones, before anything changes.
    """,
    "set_cull_face": "Enables or disables face culling and sets, in either case, which faces are culled "
    "(`face`: back, front, front_and_back) and which winding faces front (`front`: ccw, cw).",
    "set_color_mask": "Which colour channels draws and clears write (glColorMask).",
    "set_polygon_mode": "How triangles are rasterised, for both faces: 'fill', 'line' (wireframe) or 'point'.",
    "set_line_width": "The width of lines in pixels (glLineWidth). Raises ValueError outside the context's "
    "GL_ALIASED_LINE_WIDTH_RANGE.",
    "set_point_size": "The size of points in pixels (glPointSize); with `program` the vertex shader's "
    "gl_PointSize decides instead (GL_PROGRAM_POINT_SIZE). Raises ValueError outside GL_POINT_SIZE_RANGE.",
    "set_patch_vertices": "The vertices of one patch for Primitive.PATCHES draws (glPatchParameteri; OpenGL 4.0; "
    "GL starts at 3). It stays set on the context, like the other render state. Raises ValueError outside "
    "1 .. GL_MAX_PATCH_VERTICES.",
    "set_stencil": """
        Enables or disables the stencil test and sets, in either case, its comparison `func` against `ref`
        through `mask` (glStencilFunc), the operations on stencil fail, depth fail and pass (`fail`,
        `depth_fail`, `pass_`: keep, zero, replace, incr, incr_wrap, decr, decr_wrap, invert;
        glStencilOp) and the bits written (`write_mask`, glStencilMask). Needs a target with a stencil
        buffer (RenderTarget(depth='stencil') or depth='depth32f_stencil8').
    """,
    "clear": "Clears what is given in the bound framebuffer (a RenderTarget between Begin() and End(), or the "
    "window): every colour attachment to `color` (RGBA), depth to `depth`, stencil to `stencil`. Scissor and "
    "write masks apply, as in glClear; GL's own clear values are put back.",
    "blit": """
        Copies the colour of `source` into `destination`, a RenderTarget (attachment by attachment, up to
        the fewer of the two, and depth too when both have the same kind and `filter` is 'nearest') or a
        Window (attachment 0 into its framebuffer; its context must be current), scaled to the
        destination's size with `filter` 'nearest' or 'linear'. A multisampled source is resolved first.
        Every pixel is copied whatever scissor, write masks, rasterizer discard or GL_FRAMEBUFFER_SRGB was
        left on; they are left as they were. Raises ValueError for a multisampled destination, for integer
        colour copied into other formats or with 'linear', for a source without colour copied to a window,
        and for a destination that is the source or shares one of its images.
    """,
    "to_image": """
        Pixel data as an opaque RGB picture: a new uint8 array of shape (height, width, 3). One channel
        goes through the colour map `cmap` ('viridis', 'magma', 'gray') between `vmin` and `vmax` (by
        default the data's finite minimum and maximum); two channels show as red and green; three or four
        as colour with alpha dropped, uint8 as it is and other types scaled from vmin .. vmax (default
        0 .. 1). NaN shows black. The notebook pictures (_repr_png_) use it.
    """,
    "IndexBuffer": """
        A renderer_bindings.IndexBuffer of 8-, 16- or 32-bit indices kept as given: a uint8, uint16 or
        uint32 array chooses the index type, with no cast (other dtypes raise ValueError). Attach it with
        VertexArray.SetIndexBuffer; draw() reads it with its own index type, counts `first` in its indices
        and checks its largest index against the vertices like any index buffer.
    """,
    "IndexBuffer.__init__": "An index buffer holding `indices`, a 1-dimensional uint8, uint16 or uint32 array, "
    "with the buffer `usage` hint.",
    "IndexBuffer.index_size": "Bytes of one index: 1, 2 or 4.",
    "IndexBuffer.dtype": "The NumPy dtype of the indices.",
    "TypedTexture": """
        What every texture of renderer_draw has: Texture2D, TextureArray, TextureCube and Texture3D. A
        NumPy dtype (uint8, int8, uint16, int16, uint32, int32, float16, float32) and channel count (1 to
        4) choose the format exactly, with no cast: uint8 as normalised bytes (r8 .. rgba8, sampled as 0 .. 1
        floats), the other integer types as integer formats (r16ui, r32i, ...; usampler and isampler),
        float16 and float32 as float formats. Rows are stored as given: row 0 of the array is v = 0.
        Each texture belongs to the context current when it was made.
    """,
    "TypedTexture.read": "Mipmap level `level` (0: the image itself) as a new array of the texture's dtype and "
    "of the shape it was made from, at that level's size: (height, width[, channels]) for Texture2D, (layers | "
    "6 | depth, height, width[, channels]) for the others; width and height (and a Texture3D's depth) halve "
    "from level to level, never below 1. With `rect` = (x, y, width, height) only that rectangle of every "
    "layer is read, rows counted as stored (row 0 is v = 0): the result equals read(level)[..., y:y+height, "
    "x:x+width]. Raises ValueError for a level outside 0 .. levels - 1 or a rect outside the level, "
    "TypeError for a rect that is not four integers.",
    "TypedTexture.write": "Writes `array` (the texture's dtype and channel count, shaped like read()'s) at "
    "`offset` (x, y for Texture2D; x, y, z with z the layer, face or slice) of mipmap level `level`. A write to "
    "level 0 rebuilds the other levels when the texture has mipmaps; a write to another level changes that "
    "level only. Raises ValueError for another dtype or channel count, a level outside 0 .. levels - 1 or a "
    "region outside the level.",
    "TypedTexture.build_mipmaps": "Builds the mipmap levels from level 0 (glGenerateMipmap).",
    "TypedTexture.width": "Width in pixels.",
    "TypedTexture.height": "Height in pixels.",
    "TypedTexture.depth": "Layers (TextureArray), 6 (TextureCube), depth (Texture3D) or 1 (Texture2D).",
    "TypedTexture.format": "The format name: 'r8', 'rgba16f', 'r32ui', 'depth24', ...",
    "TypedTexture.dtype": "The NumPy dtype of one channel, as read() gives it.",
    "TypedTexture.channels": "Channels per pixel, 1 to 4.",
    "TypedTexture.mipmaps": "Whether mipmap levels were built.",
    "TypedTexture.levels": "The mipmap levels read() and write() take: 1 until mipmaps are built, then every "
    "level down to 1 x 1 (or to the max level of level_range at the time they were built).",
    "TypedTexture.opengl_id": "The OpenGL texture name, for other GL code.",
    "TypedTexture.min_filter": "The minifying filter: nearest, linear, nearest_mipmap_nearest, "
    "linear_mipmap_nearest, nearest_mipmap_linear, linear_mipmap_linear. Default linear (with mipmaps "
    "linear_mipmap_linear); nearest for integer formats, which GL cannot filter.",
    "TypedTexture.mag_filter": "The magnifying filter: nearest or linear.",
    "TypedTexture.wrap": "The wrap mode per axis (s, t[, r]): repeat, mirrored_repeat, clamp_to_edge, "
    "clamp_to_border. Assign one name for every axis or one per axis.",
    "TypedTexture.level_range": "The mipmap levels sampling uses, (base, max); default (0, 1000).",
    "TypedTexture.anisotropy": "The maximum anisotropy of filtering, 1 (off) up to the context's "
    "GL_MAX_TEXTURE_MAX_ANISOTROPY.",
    "TypedTexture.border_color": "The border colour for clamp_to_border, RGBA floats as a tuple; default (0, 0, 0, 0).",
    "TypedTexture.compare": "Depth comparison for sampler*Shadow: a comparison function (never, less, equal, "
    "lequal, greater, notequal, gequal, always) or None (off). Depth formats only. A draw whose program reads "
    "a depth texture through a shadow sampler with comparison off, or through a plain sampler with "
    "comparison on (undefined values in GL), raises ValueError naming the uniform and the texture.",
    "TypedTexture._repr_png_": "A Texture2D's level 0 as PNG bytes through to_image, read on the texture's own "
    "context, so a notebook shows it; None for other kinds, depth formats, or a context that is gone.",
    "Texture2D": "A 2D texture of any format (see TypedTexture).",
    "Texture2D.__init__": "A texture holding `array` of shape (height, width) or (height, width, channels), "
    "its format chosen by the dtype and channel count or named by `format` (which must hold that dtype and "
    "channel count), with mipmaps built when `mipmaps`. Raises ValueError for other dtypes (float64, int64: "
    "convert first), shapes or sizes beyond the context's limits.",
    "Texture2D.empty": "A texture of `width` x `height` pixels of `format` ('r8', 'rg8', 'rgba8', 'r16f', "
    "'rgba16f', 'r32f', 'rg32f', 'rgba32f', 'r32i', 'r32ui', 'depth24', 'depth32f', 'depth24_stencil8', "
    "'depth32f_stencil8', ...) "
    "with undefined contents.",
    "TextureArray": "An array of 2D textures of one size and format (sampler2DArray; see TypedTexture).",
    "TextureArray.__init__": "A texture array holding `array` of shape (layers, height, width[, channels]).",
    "TextureArray.empty": "A texture array of `layers` layers of `width` x `height` pixels of `format`.",
    "TextureCube": "A cube map (samplerCube; see TypedTexture): six square faces +X, -X, +Y, -Y, +Z, -Z.",
    "TextureCube.__init__": "A cube map holding `array` of shape (6, size, size[, channels]), faces in the "
    "order +X, -X, +Y, -Y, +Z, -Z.",
    "TextureCube.empty": "A cube map with faces of `size` x `size` pixels of `format`.",
    "Texture3D": "A 3D texture (sampler3D; see TypedTexture).",
    "Texture3D.__init__": "A 3D texture holding `array` of shape (depth, height, width[, channels]).",
    "Texture3D.empty": "A 3D texture of `width` x `height` x `depth` pixels of `format`.",
    "set_viewport": "Sets the viewport in pixels from the bottom left. Raises ValueError for negative extents or "
    "extents beyond GL_MAX_VIEWPORT_DIMS. Window.Begin() and RenderTarget.Begin() set it to their full size.",
    "set_scissor": "Enables the scissor test with the rectangle (x, y, width, height) in pixels from the bottom "
    "left, or disables it. Raises ValueError for negative extents.",
    "read_pixels": "The colour buffer of `window` (its context must be current: read after drawing, before "
    "End()) as a new (height, width, 4) uint8 RGBA array, rows from the top. Raises RuntimeError when "
    "another window's context is current.",
    "view_matrix": "The camera's look-at view matrix as a new (4, 4) float32 array, row by row, ready for "
    "Program.SetMat4.",
    "projection_matrix": "The camera's projection matrix (perspective with `fov` in degrees, or orthographic) as "
    "a new (4, 4) float32 array, row by row, ready for Program.SetMat4.",
    "link_attributes": """
        Feeds each element of the vertex array's layouts to the program's attribute of the same name (the
        location the program reports), instead of to location i for element i, and disables every other
        attribute. Raises ValueError when the program has no active attribute of an element's name (unless
        `allow_missing`, which leaves such elements out), when two elements would share a location, or when
        a location is at or past GL_MAX_VERTEX_ATTRIBS; RuntimeError, with the driver's log, when the program
        did not link. A matrix attribute (mat2 .. mat4, mat2x3, ...) takes as many elements of its name as it
        has columns, in order, each a column (FLOAT_n with n its rows), over its consecutive locations.
        Attributes fed by link_buffer stay unless an element takes their location. The elements are then held
        by name: a draw with another program feeds that program's inputs of those names (see draw).
    """,
    "link_buffer": """
        Feeds the program's inputs from `buffer` (an rd.Buffer) without a cast. `layout` is a NumPy
        structured dtype (or what np.dtype takes, such as [('a_position', 'f4', 3), ('a_model', 'f4', (4, 4))]):
        each field feeds the active input of its name, at its offset in a record of `stride` bytes (default:
        the dtype's itemsize), records starting at byte `offset` of the buffer. The field's data must match the
        input's GLSL type: float32 or float16 for float, vecN and matrix inputs (or int/uint 8, 16, 32 read as
        fractions of their range when named in `normalized`, a field name, a list of them, or True for every
        field); int8/16/32 for int and ivecN inputs and uint8/16/32 for uint and uvecN inputs, read as integers
        (glVertexAttribIPointer). The shape is () or (n,) for vectors, and (columns, rows) for a matrix: the
        columns one after another, as GL takes them, so a matrix written row by row (the form
        Program.SetMat4 takes) goes in as its transpose, `m.T`. `divisor` 0 reads a record per vertex, n a
        record per n instances. The vertex array keeps the buffer alive while an input reads from it, and
        draw() refuses to read past its end. An input linked again (here or by link_attributes) reads from the
        latest link, and a buffer no input reads any more is let go. The fields are held by name: a draw
        with another program feeds that program's inputs of those names (see draw). A matrix field may also be
        flat, all its components in column order (shape (16,) for a mat4). Raises
        ValueError naming the field, the input's GLSL type and the data given when they do not match, for a
        field no active input has (unless `allow_missing`), and for array inputs; nothing is changed then.
    """,
    "info_log": "The driver's log for a Shader (its compilation) or a Program (its stages' compilation and its "
    "link), empty when there is nothing to report.",
    "save_image": """
        Writes a uint8 array of shape (height, width) or (height, width, channels), rows from the top, to
        `path` as PNG or JPEG by its extension (.png, .jpg, .jpeg); `quality` (1 to 100) applies to JPEG.
        `fast` applies to PNG: libpng's fast mode, about five times quicker to encode a rendered frame, for
        files about a sixth larger. The pixels are not cast: other dtypes raise ValueError. The file is written
        beside the target and renamed over it, so a failed write leaves the old file as it was. Raises OSError
        when the file cannot be written or the path names a directory, device, FIFO or socket.
    """,
    "EglDevice": """
        One EGL device a headless window can render on, as `egl_devices()` lists it. `repr` gives one line:
        index, software or hardware, vendor and renderer where known, DRM node.
    """,
    "EglDevice.index": "Its index in EGL's order: what RENDERER_EGL_DEVICE=<index> chooses.",
    "EglDevice.vendor": "The device's vendor, or None where the driver does not say (EGL_EXT_device_query_name).",
    "EglDevice.renderer": "The device's renderer, or None where the driver does not say.",
    "EglDevice.drm_node": "The DRM device file, else the render node (a path RENDERER_EGL_DEVICE takes), or None.",
    "EglDevice.software": "True for Mesa's software rasteriser (llvmpipe, on the CPU), False for a GPU.",
    "egl_devices": """
        The EGL devices of this machine, in EGL's order. Raises RuntimeError when libEGL cannot be loaded.
    """,
    "chosen_egl_device": """
        The device a headless window made now would use: the one RENDERER_EGL_DEVICE names (an index, a DRM
        node path or 'software'), else the first hardware device; None for Mesa's surfaceless platform
        (software rendering, the choice without a GPU). Raises ValueError, listing the devices, when
        RENDERER_EGL_DEVICE names no device.
    """,
    "RenderTarget": """
        An offscreen framebuffer on the current context: colour attachments (`color_format`), optionally
        depth (and stencil), at least one of the two, and with `samples` above 0 multisampled buffers that
        are resolved at End() or before a read; or, made with from_textures, images of textures you made.
        Draw into it between Begin() and End(), or in a `with` block; fragment outputs with
        layout(location = i) write attachment i. It keeps its textures alive. Resolves and blits copy every
        pixel whatever scissor, write masks, rasterizer discard or GL_FRAMEBUFFER_SRGB the caller left on,
        and leave those as they were.
    """,
    "RenderTarget.__init__": """
        A target of `width` x `height` pixels. `color_format` is one colour format or a list of them (one
        attachment each): 'rgba8', 'rgba16f', 'rgba32f', single- and two-channel ('r8', 'rg16f', 'r32f',
        ...) and integer ones ('r32ui', 'rgba16i', ...); an empty list makes a depth-only target (a shadow
        map: its colour reads raise ValueError, read_depth() reads it). `depth` is True (a float depth renderbuffer),
        False, 'texture' (a sampleable depth32f texture, depth_texture), 'stencil' (depth 24 and stencil
        8) or 'depth32f_stencil8' (float depth + stencil 8). Raises ValueError for sizes, sample counts or attachment counts the context does not support,
        neither colour nor depth, or an unknown format, MemoryError naming the size when OpenGL runs out of memory, and RuntimeError
        when the driver cannot complete the framebuffer.
    """,
    "RenderTarget.Begin": "Binds the target, sets the viewport to its size and clears every colour attachment "
    "to `clear_color` (cast for integer formats), depth to 1 and stencil to 0.",
    "RenderTarget.End": "Resolves a multisampled image and puts back the framebuffers and viewport that were "
    "bound before Begin(). Raises RuntimeError without a Begin() before it.",
    "RenderTarget.__enter__": "Begin(), returning the target, so that `with target:` draws into it.",
    "RenderTarget.__exit__": "End(), also when the block raised; the exception is not suppressed.",
    "RenderTarget.read": "Colour attachment `attachment` as a new array, rows from the top: (height, width) for "
    "one channel, (height, width, channels) otherwise; the format's dtype (uint8 for 'rgba8', uint32 for "
    "'r32ui', ...), float32 for half and single floats. With `rect` = (x, y, width, height) only that "
    "rectangle is read, x from the left and y from the top row: the result equals read()[y:y+height, "
    "x:x+width]. Raises ValueError for a rect not inside the target, for a target without colour and for a "
    "layered one (read its textures), TypeError for a rect that is not four integers.",
    "RenderTarget.read_into": "Reads colour attachment `attachment` into `out`, which must be exactly what "
    "read() returns: a writable C-contiguous array of that dtype and shape, or such an array's rows reversed "
    "(`a[::-1]`), which then holds the rows bottom to top in memory, GL's own order, and spares the driver "
    "reversing them as it copies (ValueError for anything else). Allocates nothing. With `rect` (as in "
    "read()) `out` has the rectangle's shape.",
    "RenderTarget.read_depth": "The depth image as a new (height, width) float32 array (0 near, 1 far), rows "
    "from the top; with `rect` (as in read()) only that rectangle. Raises RuntimeError for a target made "
    "without depth.",
    "RenderTarget._repr_png_": "Attachment 0 as PNG bytes through to_image (float data through the colour map "
    "or scaled, never clamped blind), opaque unless show_alpha is set, read on the target's own context, which "
    "is made current for the read and the previous one put back, so a notebook shows the target; None when "
    "the context is gone.",
    "RenderTarget.show_alpha": "Whether the target's picture (_repr_png_) keeps attachment 0's alpha channel "
    "(uint8 alpha as it is, other alpha scaled from 0 .. 1); False by default (opaque). Formats without "
    "alpha show as before.",
    "RenderTarget.active": "True between Begin() and End().",
    "RenderTarget.clear_color": "The colour Begin() clears to (RGBA floats, default (0, 0, 0, 0)). Reading "
    "gives a view that changes the target; assigning takes any array-like of 4 values (RuntimeError for "
    "another count).",
    "RenderTarget.color_format": "The colour format name, or the list of them for several attachments.",
    "RenderTarget.color_texture": "Attachment 0 as a renderer_bindings.Texture (sharing the GL texture of "
    "color_textures[0]), the same object each time: after End() it can be bound and sampled, and its "
    "picture (_repr_png_) shows the target's pixels. None without colour, or when attachment 0 is not level "
    "0 of a Texture2D.",
    "RenderTarget.color_textures": "The colour attachments' textures (Texture2D, or those given to "
    "from_textures), in attachment order: after End() they hold the resolved image and can be bound, sampled "
    "and read.",
    "RenderTarget.depth_texture": "The depth32f Texture2D of a target made with depth='texture', or the "
    "depth texture given to from_textures (None otherwise), for sampling depth in a later pass (compare for "
    "sampler2DShadow).",
    "RenderTarget.depth": "True (a depth renderbuffer), False, 'texture', 'stencil' or 'depth32f_stencil8', as "
    "given; 'texture' for a depth texture given to from_textures.",
    "RenderTarget.width": "Width in pixels.",
    "RenderTarget.height": "Height in pixels.",
    "RenderTarget.samples": "Samples per pixel of the multisampled buffers; 0 without multisampling.",
    "RenderTarget.opengl_id": "The OpenGL framebuffer that holds the resolved image (the one reads use).",
    "Buffer": """
        A GL buffer of raw bytes on the current context, for any use: uniform and storage blocks, transform
        feedback, atomic counters, draw and dispatch commands. Its size is fixed when it is made; every
        write and read is checked against it (ValueError) before any GL call, and no binding of the caller
        changes. A structured array built with block_dtype holds a block's bytes as GL lays them out.
    """,
    "Buffer.__init__": """
        A buffer holding the bytes of `data`, a NumPy array of numbers or any other buffer (bytes,
        bytearray, memoryview, array.array; a C-contiguous one is read in place, any other layout is
        copied once in logical order), or `size` zero bytes; give exactly one (TypeError otherwise). Raises ValueError for an empty array or a size below 1, MemoryError when
        OpenGL runs out of memory.
    """,
    "Buffer.write": "Writes the bytes of `data` (a NumPy array or any other buffer: bytes, bytearray, "
    "memoryview) at byte `offset`. Raises ValueError when they run past the buffer, TypeError for something "
    "that holds no buffer.",
    "Buffer.read": "`count` items of `dtype` (any NumPy dtype of numbers, structured ones included; default "
    "uint8) from byte `offset` as a new 1-D array; without `count`, as many whole items as the buffer holds "
    "from `offset`. Raises ValueError when they run past the buffer.",
    "Buffer.read_into": "Reads `out.nbytes` bytes from byte `offset` into `out`, a writeable C-contiguous NumPy "
    "array of any numeric dtype, with no copy beyond GL's. Raises ValueError for any other array or a range "
    "past the buffer.",
    "Buffer.bind_base": """
        Binds the whole buffer to binding `index` of `kind`: 'uniform', 'storage' (OpenGL 4.3),
        'transform_feedback' or 'atomic_counter' (OpenGL 4.2). Raises ValueError for another kind or an
        index past the context's limit, RuntimeError when the Window did not ask for the version needed.
        The binding keeps the buffer alive (it need not be kept by the script) until another buffer is
        bound there through renderer_draw, or the Window goes.
    """,
    "Buffer.orphan": "Gives the buffer new storage of the same size, zero-filled, so that draws still reading "
    "the old contents need not be waited for.",
    "Buffer.size": "Size in bytes.",
    "Buffer.opengl_id": "The OpenGL buffer name, for use with other GL code.",
    "Buffer.__repr__": "The text form, `Buffer(size=...)`.",
    "bind_block": """
        Sets the binding of the uniform or storage block `name` of `program` to `binding`. The buffer bound
        there (Buffer.bind_base) must hold the whole block: draw, dispatch and the indirect draws raise
        ValueError naming both sizes otherwise. Raises ValueError for a name the program has no active block
        of (listing the ones it has) or a binding past the context's limit.
    """,
    "block_dtype": """
        The NumPy structured dtype of the uniform or storage block `name` of `program`, with the offsets,
        array strides and size GL reports, so that the bytes of an array of it are the block. Vectors are
        fields of shape (n,); a matrix is (columns, padded rows) as GL stores it (write `m.T` for a NumPy
        matrix); an array element padded to its stride shows the padding as trailing components; a storage
        block's top-level array of structs is one field of structured elements. A runtime-sized array gets
        `length` elements (none by default). Bools are uint32.
    """,
    "link_program": """
        Links the given compiled renderer_bindings.Shader objects into a Program usable wherever a Program
        is: a COMPUTE shader alone, or a VERTEX shader with any of TESSELLATION_CONTROL,
        TESSELLATION_EVALUATION, GEOMETRY and FRAGMENT. `varyings` names outputs to capture with transform
        feedback (`interleaved` into one buffer, else one buffer each). Raises ValueError for a stage given
        twice, a set that cannot form a program or a shader that did not compile (with its log),
        RuntimeError with the driver's log when the link fails, and RuntimeError naming the version when the
        Window did not ask for one the stages need (tessellation 4.0, compute 4.3).
    """,
    "dispatch": "Runs the compute `program` on x * y * z work groups (OpenGL 4.3). Raises ValueError for a "
    "program without a compute stage, counts outside 0 .. the context's GL_MAX_COMPUTE_WORK_GROUP_COUNT, or a "
    "block whose buffer is missing or too small. The bound program is kept.",
    "dispatch_indirect": "As dispatch, with the three counts (uint32) read from `buffer` at byte `offset` (a "
    "multiple of 4); they are read back and checked against the limits first.",
    "memory_barrier": "Orders memory accesses between GPU passes (glMemoryBarrier, OpenGL 4.2): kinds are 'all', "
    "'shader_storage' (or 'storage'), 'uniform', 'vertex_attrib_array', 'element_array', 'command', 'buffer_update', "
    "'texture_fetch', 'shader_image_access', 'texture_update', 'framebuffer', 'atomic_counter', "
    "'transform_feedback', 'pixel_buffer', 'client_mapped_buffer' or 'query_buffer' (ValueError otherwise).",
    "Query": """
        A GL query: 'time_elapsed' (nanoseconds), 'samples_passed', 'any_samples_passed' (0 or 1),
        'primitives_generated' or 'transform_feedback_primitives_written', counted between begin() and
        end(), or over a `with` block. One query of a kind runs at a time on a context.
    """,
    "Query.__init__": "A query of `kind` (ValueError for a kind not listed on the class).",
    "Query.begin": "Starts counting. Raises RuntimeError while a query of the same kind runs.",
    "Query.end": "Stops counting. Raises RuntimeError unless this query runs.",
    "Query.__enter__": "begin(), returning the query.",
    "Query.__exit__": "end(), also when the block raised; the exception is not suppressed.",
    "Query.result": "The count, waiting for the GPU when it is not there yet. Raises RuntimeError before the "
    "query has run or while it runs.",
    "Query.available": "True when result would not wait.",
    "Query.running": "True between begin() and end().",
    "Query.kind": "The kind the query counts.",
    "Query.__repr__": "The text form, `Query('kind')`.",
    "timestamp": "The GPU's clock now, in nanoseconds (GL_TIMESTAMP).",
    "DRAW_ELEMENTS_COMMAND": "The NumPy dtype of one indexed draw command as GL reads it: count, instance_count, "
    "first_index, base_vertex (int32), base_instance.",
    "DRAW_ARRAYS_COMMAND": "The NumPy dtype of one non-indexed draw command as GL reads it: count, "
    "instance_count, first, base_instance.",
    "draw_indirect": """
        Draws one command from `vertex_array` with the bound program (OpenGL 4.0): `commands` is an array
        of one DRAW_ELEMENTS_COMMAND (indexed vertex arrays) or DRAW_ARRAYS_COMMAND record, or an (n, 5 or
        4) uint32 array, or a Buffer holding commands (`offset` in bytes, `count` commands). Commands are
        checked before any GL call, those in a Buffer after reading them back, as multi_draw_indirect says.
        Indices are read with the index buffer's own type (8, 16 or 32 bits).
    """,
    "multi_draw_indirect": """
        Draws every command in one call (OpenGL 4.3), with the commands as draw_indirect takes them. Before
        any GL call each command is checked as draw checks its range, and ValueError names the first that
        would read outside a buffer: indices past the index buffer, the largest index plus base_vertex (not
        negative) at or past the vertex count, instances from base_instance past a per-instance buffer
        (with its divisor); and the bound program's blocks must fit their buffers. As in draw, indices are read
        with the index buffer's own type, an element buffer in GL that is not the array's index buffer raises
        ValueError, and inputs linked by name follow the bound program. The vertex array binding is kept.
        Commands from an array go up in one upload buffer per context, given new storage on every call.
    """,
    "Capture": "A transform feedback capture made by capture(); a context manager.",
    "Capture.__enter__": "Starts capturing, returning the capture. Raises ValueError when the bound program "
    "captures no varyings or the buffer count does not match, RuntimeError while another capture runs.",
    "Capture.__exit__": "Stops capturing and restores rasterisation; the exception is not suppressed.",
    "capture": """
        Captures the varyings of the bound program (named at link_program) into `buffers` (one Buffer or a
        list; buffer i is transform feedback binding i) while the draws of a `with` block run: they must
        draw `primitive`, POINTS, LINES or TRIANGLES. `discard` turns rasterisation off meanwhile. GL stops
        writing when a buffer is full: nothing is written past one.
    """,
    "RenderTarget.from_textures": """
        A target that draws into textures you made, never multisampled. Each entry of `colors` (attachment
        i is entry i) and `depth` is a texture (a Texture2D's level 0; all layers of a TextureArray,
        TextureCube or Texture3D: a layered target, where the geometry shader's gl_Layer picks the layer),
        (texture, layer) for one layer, cube face (0 .. 5: +X, -X, +Y, -Y, +Z, -Z) or 3D slice, or
        (texture, {'layer': i, 'level': n}) to draw into mipmap level n (either key may be left out).
        `depth` may also be None (no depth), True, 'stencil' or 'depth32f_stencil8' (a renderbuffer, as in
        RenderTarget()). A depth texture may be shared between targets. The target's size is that of its
        images. It keeps its textures alive. After End() textures drawn at level 0 rebuild their mipmaps;
        a level drawn into is left as drawn. read() gives rows from the top of the framebuffer, which for
        a cube face is the face's last row (cube faces store their top row first): a face drawn with the
        camera's up vector reversed reads upright. Raises ValueError before any GL call for images of
        different sizes (naming them), a colour format used as depth or the reverse, a format OpenGL cannot
        render into (rgb16f, rgb32f, rgb integer formats), a layer or level the texture does not have,
        layered and single images mixed, one image given twice, or nothing at all; TypeError for an entry
        of another form; RuntimeError for a texture of another context, and when the driver cannot
        complete the framebuffer.
    """,
    "vertex_array": """
        A vertex array for `program` in one call. `content` is a list of tuples `(data, format, name, ...)`:
        `data` an rd.Buffer, or a NumPy array uploaded into a new Buffer that the vertex array keeps (no cast:
        a plain array's dtype must be every attribute's type, a structured array's records the format's size,
        and the array whole records); `format` the records, one token per input or gap, as
        `[count]type[size]`: f/f4 float32, f2 float16, f1 and nf1 uint8 read as fractions, i/i4, i2, i1 and
        u/u4, u2, u1 integers read as they are (int and uint inputs), ni1/ni2/ni4 and nu1/nu2/nu4 integers
        read as fractions, nf/nf2/nf4 floats, `x` a gap of count bytes ("12x", or x2, x4, x8 per unit), and
        after the last token `/v` per vertex (default), `/i` per instance or `/r` one record for a whole draw;
        a matrix input takes all its components in column order ("16f" for a mat4). The names are the inputs
        the tokens feed, in order. `index_buffer` is an IndexBuffer, a uint8/uint16/uint32 array (made into
        an rd.IndexBuffer) or None. The inputs are linked by name (as link_buffer links them), so the array
        follows whichever program is bound at a draw. Raises ValueError naming the token or input: a bad
        token or divisor, names that do not match the tokens, an input the program does not have, data that
        does not fit the input's GLSL type (component kind or count), an array of another dtype; TypeError
        for data that is neither a Buffer nor an array.
    """,
    "window": """
        A new renderer_bindings.Window of `width` x `height` pixels made through a WindowConfig, as
        `rb.Window(config)` makes it: `backend` is 'auto' (GLFW where a display answers, else EGL), 'egl'
        (headless) or 'glfw'; `gl_version` the (major, minor) OpenGL core version the task needs, (3, 3) or
        newer; `title` and `clear_color` (a zentrova.Vector4f) as WindowConfig has them, its defaults
        otherwise. The driver may give a newer version than asked, never an older one. Raises ValueError
        for another backend name or a version below 3.3, RuntimeError where the driver cannot give the
        version (with the driver's words) or no window can be made.
    """,
    "set_seamless_cube_maps": "Filtering across cube-map faces (GL_TEXTURE_CUBE_MAP_SEAMLESS) on or off for "
    "the current context. It is on in every context the modules make, so cube maps show no seams at face "
    "edges; off gives GL's per-face filtering. Raises RuntimeError without a current context.",
    "seamless_cube_maps": "Whether the current context filters across cube-map faces (see "
    "set_seamless_cube_maps). Raises RuntimeError without a current context.",
    "finish": "Waits until the current context has carried out every command given so far (glFinish): for "
    "timing, or before handing GL results to another process. Raises RuntimeError without a current context.",
    "uniforms": """
        The active uniforms of `program` as a mapping (Uniforms), typed from the program's own reflection.
        Keeps the program alive. See Uniforms for what each GLSL type takes.
    """,
    "set_uniform": """
        Sets the uniform `name` of `program` to `value`, as `uniforms(program)[name] = value` does, in one
        call. Raises KeyError for a name the program has no active uniform for, ValueError for a value of
        the wrong kind or shape (naming the uniform and its GLSL type).
    """,
    "Uniforms": """
        The active uniforms of one program by name (see uniforms()). `u[name] = value` writes into that
        program whichever is bound; `u[name]` reads the value back from GL (glGetUniform*); `name in u`,
        `len(u)`, iteration over the names, keys() and types() (name to GLSL type). Values by GLSL type:
        float, double and their vecN/dvecN take numbers (ints too, as Python does) of shape () or (N,);
        int/ivecN signed 32-bit integers, uint/uvecN unsigned ones (a value outside the range is refused,
        never wrapped); bool/bvecN bools only; matCxR and dmatCxR an array of shape (R, C), row by row as
        NumPy writes it and as Program.SetMat4 takes it (read back the same way); samplers and images a
        texture or image unit. An array uniform `a[n]` is named `a` or `a[0]` (elements `a[i]`) and takes
        one element or up to n from there as shape (k, ...); `a` reads the whole array. Scalars read back as
        Python values, the rest as NumPy arrays (float32, float64, int32, uint32 or bool). No value is cast
        silently: a float for an int uniform, an int for a bool, a shape that does not match raise
        ValueError naming the uniform, its GLSL type and what was given; an unknown name raises KeyError.
    """,
    "Uniforms.__getitem__": "The value of uniform `name` read back from GL: a Python scalar, or a NumPy array "
    "(matrices row by row; a whole array uniform as shape (n, ...)). Raises KeyError for an unknown name.",
    "Uniforms.__setitem__": "Writes `value` into uniform `name` (see Uniforms for what each type takes). Raises "
    "KeyError for an unknown name, ValueError for a value of the wrong kind or shape, TypeError for a name "
    "that is not a str.",
    "Uniforms.__contains__": "True when `name` (a str) names an active uniform or an element of one.",
    "Uniforms.__iter__": "The names of the active uniforms (arrays without [0]), in GL's order.",
    "Uniforms.__len__": "The number of active uniforms (an array counts once).",
    "Uniforms.keys": "The names of the active uniforms, as a list.",
    "Uniforms.types": "A dict from each active uniform's name to its GLSL type ('mat4', 'vec3[2]', "
    "'sampler2DShadow', ...).",
    "Uniforms.program": "The program whose uniforms these are.",
    "Buffer.release": "Deletes the GL buffer now, without waiting for the object to be dropped; any later use raises "
    "RuntimeError ('Buffer can no longer be used: it was released'). Releasing again does nothing.",
    "IndexBuffer.release": "Deletes the GL index buffer now, without waiting for the object to be dropped; any later use raises "
    "RuntimeError ('IndexBuffer can no longer be used: it was released'). Releasing again does nothing.",
    "TypedTexture.release": "Deletes the GL texture now, without waiting for the object to be dropped; any later use raises "
    "RuntimeError ('Texture2D can no longer be used: it was released', or the kind's name). Releasing again does nothing.",
    "Query.release": "Deletes the GL query now, without waiting for the object to be dropped; any later use raises "
    "RuntimeError ('Query can no longer be used: it was released'). Releasing again does nothing.",
    "Buffer.__enter__": "Returns the object itself, so that `with` releases it on leaving the block.",
    "Buffer.__exit__": "release(), also when the block raised; the exception is not suppressed.",
    "IndexBuffer.__enter__": "Returns the object itself, so that `with` releases it on leaving the block.",
    "IndexBuffer.__exit__": "release(), also when the block raised; the exception is not suppressed.",
    "TypedTexture.__enter__": "Returns the object itself, so that `with` releases it on leaving the block.",
    "TypedTexture.__exit__": "release(), also when the block raised; the exception is not suppressed.",
    "RenderTarget.release": "Deletes the framebuffers and the attachments (color_texture included) now; a "
    "target between Begin() and End() is ended first. Any later use raises RuntimeError ('RenderTarget can no "
    "longer be used: it was released'). Releasing again does nothing. (`with` keeps meaning Begin/End.)",
    "EglDevice.__eq__": "True for a device with the same index, vendor, renderer, DRM node and kind.",
    "EglDevice.__hash__": "A hash of the device's fields, so that equal devices hash equal.",
    "EglDevice.__getstate__": "The fields as a tuple, for pickle and copy (Dask jobs carry devices).",
    "EglDevice.__setstate__": "Restores the fields from __getstate__'s tuple. Raises TypeError for another type, "
    "ValueError for a tuple of another length.",
    "release": """
        Releases `obj` now: the GL object of a Shader, Program, VertexBuffer, IndexBuffer, VertexArray or
        Texture of renderer_bindings (or any GL object of renderer_draw, as its release() does) is deleted
        and any later use raises RuntimeError ("... can no longer be used: it was released"). A Window is
        closed and its context destroyed: it and every object made on it can no longer be used; releasing
        a window from its own event handler (inside its Begin()) raises RuntimeError. Releasing again does
        nothing.
    """,
}
