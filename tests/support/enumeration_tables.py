"""Every enumeration of the modules, member by member: the enumeration tests check the modules against these
tables, and the pybind11 contract tests read the members' texts from them."""

import string

import renderer_bindings as rb
import renderer_draw as rd


def _keys_table():
    """(name, value) of every key, in registration order, built from the GLFW key groups."""
    table = [("KEY_SPACE", 32), ("KEY_APOSTROPHE", 39)]

    def run(names, first):
        table.extend((f"KEY_{name}", first + i) for i, name in enumerate(names))

    run(["COMMA", "MINUS", "PERIOD", "SLASH"], 44)
    run(string.digits, 48)
    table += [("KEY_SEMICOLON", 59), ("KEY_EQUAL", 61)]
    run(string.ascii_uppercase, 65)
    run(["LEFT_BRACKET", "BACKSLASH", "RIGHT_BRACKET"], 91)
    table.append(("KEY_GRAVE_ACCENT", 96))
    run(["WORLD_1", "WORLD_2"], 161)
    run(
        ["ESCAPE", "ENTER", "TAB", "BACKSPACE", "INSERT", "DELETE", "RIGHT", "LEFT", "DOWN", "UP", "PAGE_UP"]
        + ["PAGE_DOWN", "HOME", "END"],
        256,
    )
    run(["CAPS_LOCK", "SCROLL_LOCK", "NUM_LOCK", "PRINT_SCREEN", "PAUSE"], 280)
    run([f"F{n}" for n in range(1, 26)], 290)
    run([f"KP_{n}" for n in range(10)], 320)
    run(["KP_DECIMAL", "KP_DIVIDE", "KP_MULTIPLY", "KP_SUBTRACT", "KP_ADD", "KP_ENTER", "KP_EQUAL"], 330)
    run(
        ["LEFT_SHIFT", "LEFT_CONTROL", "LEFT_ALT", "LEFT_SUPER", "RIGHT_SHIFT", "RIGHT_CONTROL", "RIGHT_ALT"]
        + ["RIGHT_SUPER", "MENU"],
        340,
    )
    return table


def counted(*names):
    return [(name, value) for value, name in enumerate(names)]


# Every enumeration of the module, in registration order: (name, value) of each member, in order.
TABLES = {
    rb.WindowBackend: counted("TYPE_NONE", "TYPE_GLFW", "TYPE_EGL"),
    rb.KeyAction: counted("RELEASED", "PRESSED", "REPEAT"),
    rb.Keys: _keys_table(),
    rb.ButtonAction: counted("BUTTON_RELEASED", "BUTTON_PRESSED"),
    rb.Mouse: counted("BUTTON_LEFT", "BUTTON_RIGHT", "BUTTON_MIDDLE"),
    rb.ShaderType: counted(
        "VERTEX", "FRAGMENT", "GEOMETRY", "COMPUTE", "TESSELLATION_CONTROL", "TESSELLATION_EVALUATION"
    ),
    rb.ElementType: counted("FLOAT_1", "FLOAT_2", "FLOAT_3", "FLOAT_4", "INT_1", "INT_2", "INT_3", "INT_4"),
    rb.BufferUsage: counted("STATIC", "DYNAMIC"),
    rb.TextureFormat: counted("RGB", "RGBA", "BGRA", "DEPTH", "STENCIL"),
    rb.StorageType: counted("UINT_8", "UINT_32", "FLOAT_32"),
    rb.TextureWrap: counted("REPEAT", "REPEAT_MIRROR", "CLAMP_TO_EDGE", "CLAMP_TO_BORDER"),
    rb.TextureFilter: counted(
        "NEAREST",
        "LINEAR",
        "NEAREST_MIPMAP_NEAREST",
        "LINEAR_MIPMAP_NEAREST",
        "NEAREST_MIPMAP_LINEAR",
        "LINEAR_MIPMAP_LINEAR",
    ),
    rb.TextureIntFormat: counted("RED", "RG", "RGB", "RGBA", "DEPTH", "DEPTH_STENCIL"),
    rb.ProjectionType: counted("PERSPECTIVE", "ORTHOGRAPHIC"),
    rd.Primitive: counted("POINTS", "LINES", "LINE_STRIP", "TRIANGLES", "TRIANGLE_STRIP", "TRIANGLE_FAN", "PATCHES"),
}
