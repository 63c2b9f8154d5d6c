"""What every enumeration's members and every `__repr__` share, unless a module's table says otherwise."""

ENUM_COMMON = {
    "__init__": "The member whose integer value is `value`. A value that names no member still makes an object, "
    "whose name shows as `???`.",
    "__eq__": "Compares integer values: a member equals an int, or a member of another enumeration, of the same "
    "value (`Keys.KEY_A == 65`).",
    "__ne__": "The negation of `==`.",
    "__hash__": "The hash of the integer value, so that members serve as dictionary keys.",
    "__index__": "The integer value, so that a member is accepted wherever an int is "
    "(`input_manager.IsKeyDown(Keys.KEY_A)`).",
    "__int__": "The integer value.",
    "__getstate__": "Pickling: the state is the integer value.",
    "__setstate__": "Pickling: restores the member from its integer value.",
    "__reduce_ex__": "Pickling: the member is rebuilt through the enumeration's constructor from its integer "
    "value (protocols 0 and 1 raise TypeError).",
    "__repr__": "The member with its value, for example `<Keys.KEY_A: 65>`.",
    "__str__": "The qualified member name, for example `Keys.KEY_A`.",
    "name": "The member's name as the module spells it, for example `'KEY_A'`.",
    "value": "The member's integer value.",
}

COMMON = {
    "__repr__": "The object's text form, `ClassName(field=value, ...)`, with the values of its fields.",
}


# What array parameters take: arrays, buffers (the zentrova vectors) and nested sequences of numbers. Not
# numpy.typing.ArrayLike, which admits str: `SetMat4("u_model", "identity")` would type-check and fail at run time.
_NUMBER = "typing.SupportsFloat"
ARRAY_IN = " | ".join(
    (
        "numpy.typing.NDArray[typing.Any]",
        "typing_extensions.Buffer",
        f"collections.abc.Sequence[{_NUMBER}]",
        f"collections.abc.Sequence[collections.abc.Sequence[{_NUMBER}]]",
        f"collections.abc.Sequence[collections.abc.Sequence[collections.abc.Sequence[{_NUMBER}]]]",
    )
)
