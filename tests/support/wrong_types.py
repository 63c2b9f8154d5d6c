"""Arguments of types a call does not take: the texture tests check that each is refused and changes nothing,
the pybind11 contract tests what pybind11 says about it."""

import renderer_bindings as rb
import zentrova

# What TextureData(...) takes neither as a path nor as an array.
NEITHER_TEXT_NOR_ARRAY = [[["x"]], {}, object()]

# (Texture property, a value of a type the property does not take.)
SETTINGS_OF_OTHER_TYPES = [
    ("min_filter", 0),
    ("min_filter", None),
    ("mag_filter", rb.TextureWrap.REPEAT),
    ("wrap_mode_u", 2),
    ("wrap_mode_v", rb.TextureFilter.NEAREST),
    ("border_color", (0.0, 0.0, 0.0, 1.0)),
    ("border_color", None),
    ("border_color", zentrova.Vector3f(0.0, 0.0, 0.0)),
]
