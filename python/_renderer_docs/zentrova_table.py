"""The docstrings of zentrova: DOCS[qualified name] ("" is the module's own)."""


def _vector(name, size):
    components = "xyzw"[:size]
    docs = {
        name: f"A value type of {size} float32 components ({', '.join(components)}), as the renderer's math "
        "library stores them. It supports indexing (negative indices count from the end), `len`, iteration, "
        "`==` (with another vector of the same type only), pickling and the buffer protocol: "
        f"`numpy.asarray(v)` is a writable float32 view of shape ({size},), so a vector is accepted wherever the "
        "modules take an array. Vectors are mutable and therefore unhashable.",
        f"{name}.__init__": "A zero vector, or one of the given components (ints, floats, NumPy scalars), stored as "
        "float32.",
        f"{name}.__getitem__": f"Component `index` (0 to {size - 1}, or negative from the end); IndexError outside.",
        f"{name}.__setitem__": f"Sets component `index` (0 to {size - 1}, or negative from the end) to `value`, "
        "stored as float32; IndexError outside.",
        f"{name}.__len__": f"Always {size}.",
        f"{name}.__iter__": "The components in order, as Python floats.",
        f"{name}.__eq__": f"True when `other` is a {name} with equal components; any other type compares by "
        "identity (NotImplemented).",
        f"{name}.__ne__": "The negation of `==`.",
        f"{name}.__getstate__": "Pickling: the components as a tuple of floats.",
        f"{name}.__setstate__": f"Pickling: restores the components from a tuple of {size} floats; ValueError for "
        "another count.",
        f"{name}.__buffer__": f"The buffer protocol: a writable view of the {size} float32 components.",
        f"{name}.__repr__": f"The text form, for example `{name}({', '.join(str(i + 1) for i in range(size))})`.",
    }
    for component in components:
        docs[f"{name}.{component}"] = f"The {component} component (float32)."
    return docs


def _vector_signatures(size):
    components = "xyzw"[:size]
    floats = ", ".join(["float"] * size)
    return {
        "__eq__": ("def __eq__(self, other: object, /) -> bool",),
        "__ne__": ("def __ne__(self, other: object, /) -> bool",),
        "__getitem__": ("def __getitem__(self, index: typing.SupportsIndex, /) -> float",),
        "__setitem__": ("def __setitem__(self, index: typing.SupportsIndex, value: typing.SupportsFloat, /) -> None",),
        "__iter__": ("def __iter__(self) -> typing.Iterator[float]",),
        "__getstate__": (f"def __getstate__(self) -> tuple[{floats}]",),
        "__setstate__": (f"def __setstate__(self, state: tuple[{floats}], /) -> None",),
        "__init__": (
            "def __init__(self) -> None",
            "def __init__(self, " + ", ".join(f"{c}: typing.SupportsFloat" for c in components) + ") -> None",
        ),
    }


SIGNATURES = {
    f"{name}.{method}": signature
    for size, name in ((2, "Vector2f"), (3, "Vector3f"), (4, "Vector4f"))
    for method, signature in _vector_signatures(size).items()
}

DOCS = {
    "": "The math value types shared by the renderer's Python modules: float32 vectors of 2, 3 and 4 components.",
    **_vector("Vector2f", 2),
    **_vector("Vector3f", 3),
    **_vector("Vector4f", 4),
}
