"""InputManager: key, button, cursor and scroll state fed through its Callback… methods (managers area)."""

import struct

import pytest

import renderer_bindings as rb
import zentrova
from conftest import run_isolated

PRESSED, RELEASED, REPEAT = rb.KeyAction.PRESSED, rb.KeyAction.RELEASED, rb.KeyAction.REPEAT
BUTTON_PRESSED, BUTTON_RELEASED = rb.ButtonAction.BUTTON_PRESSED, rb.ButtonAction.BUTTON_RELEASED
FRESH_REPR = (
    "InputManager(keys_down=[], buttons_down=[], cursor_position=Vector2f(0, 0), "
    "scroll_off_x=0, scroll_off_y=0, scroll_accum_x=0, scroll_accum_y=0)"
)


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


@pytest.fixture
def manager():
    return rb.InputManager()


def test_a_new_manager_is_all_zeros(manager):
    values = [manager.GetScrollOffX(), manager.GetScrollOffY(), manager.GetScrollAccumX(), manager.GetScrollAccumY()]
    assert values == [0.0] * 4 and all(type(v) is float for v in values)
    assert manager.GetCursorPosition() == zentrova.Vector2f(0, 0)
    assert not any(manager.IsKeyDown(code) for code in range(349))
    assert not any(manager.IsMouseDown(button) for button in range(8))
    assert repr(manager) == str(manager) == FRESH_REPR


def test_surface_in_registration_order():
    names = [name for name in vars(rb.InputManager) if not name.startswith("_") or name in ("__init__", "__repr__")]
    assert names == [
        "__init__",
        "CallbackKey",
        "CallbackMouseButton",
        "CallbackMouseMove",
        "CallbackScroll",
        "IsKeyDown",
        "IsMouseDown",
        "GetCursorPosition",
        "GetScrollOffX",
        "GetScrollOffY",
        "GetScrollAccumX",
        "GetScrollAccumY",
        "__repr__",
    ]
    assert rb.InputManager.__module__ == "renderer_bindings"


def test_key_press_repeat_release(manager):
    manager.CallbackKey(rb.Keys.KEY_W, PRESSED)
    assert manager.IsKeyDown(rb.Keys.KEY_W) and manager.IsKeyDown(87)
    assert not manager.IsKeyDown(rb.Keys.KEY_S)
    manager.CallbackKey(87, REPEAT)
    assert manager.IsKeyDown(87)
    manager.CallbackKey(87, RELEASED)
    assert not manager.IsKeyDown(87)
    manager.CallbackKey(87, REPEAT)  # a repeat alone also means the key is held
    assert manager.IsKeyDown(87)


@pytest.mark.parametrize("action", [3, -1, 255])
def test_an_unknown_action_leaves_the_state_alone(manager, action):
    manager.CallbackKey(65, PRESSED)
    manager.CallbackKey(65, action)
    manager.CallbackKey(66, action)
    assert manager.IsKeyDown(65) and not manager.IsKeyDown(66)
    manager.CallbackMouseButton(0, action, 5.0, 6.0)
    assert not manager.IsMouseDown(0) and manager.GetCursorPosition() == zentrova.Vector2f(0, 0)


@pytest.mark.parametrize("key", [0, 32, 33, 347, 348])
def test_every_code_of_the_key_table_is_tracked(manager, key):
    # 33 names no key but lies inside the table, like the two ends.
    manager.CallbackKey(key, PRESSED)
    assert [code for code in range(349) if manager.IsKeyDown(code)] == [key]


@pytest.mark.parametrize("button", range(8))
def test_every_button_of_the_button_table_is_tracked(manager, button):
    manager.CallbackMouseButton(button, BUTTON_PRESSED, 3.0, 4.0)
    assert [b for b in range(8) if manager.IsMouseDown(b)] == [button]
    assert not any(manager.IsKeyDown(code) for code in range(349))
    manager.CallbackMouseButton(button, BUTTON_RELEASED, 3.0, 4.0)
    assert not manager.IsMouseDown(button)


def test_buttons_and_cursor(manager):
    manager.CallbackMouseButton(rb.Mouse.BUTTON_RIGHT, BUTTON_PRESSED, 10.5, 20.25)
    assert manager.IsMouseDown(rb.Mouse.BUTTON_RIGHT) and not manager.IsMouseDown(rb.Mouse.BUTTON_LEFT)
    assert manager.GetCursorPosition() == zentrova.Vector2f(10.5, 20.25)  # a button event says where the cursor is
    manager.CallbackMouseMove(1, 2)  # ints are accepted for float parameters
    assert manager.GetCursorPosition() == zentrova.Vector2f(1, 2)
    manager.CallbackMouseMove(0.1, 0.2)
    position = manager.GetCursorPosition()
    assert (position.x, position.y) == (f32(0.1), f32(0.2))


def test_scroll_sets_the_offsets_and_accumulates(manager):
    manager.CallbackScroll(1, 2)
    manager.CallbackScroll(0.5, -3.0)
    assert (manager.GetScrollOffX(), manager.GetScrollOffY()) == (0.5, -3.0)
    assert (manager.GetScrollAccumX(), manager.GetScrollAccumY()) == (1.5, -1.0)
    manager.CallbackScroll(0.1, 0)
    assert manager.GetScrollOffX() == f32(0.1) and manager.GetScrollAccumX() == f32(f32(1.5) + f32(0.1))


def test_cursor_position_is_a_copy_and_managers_are_independent(manager):
    other = rb.InputManager()
    manager.CallbackMouseMove(3, 4)
    first, second = manager.GetCursorPosition(), manager.GetCursorPosition()
    assert first is not second and first == second
    first.x = 99
    assert manager.GetCursorPosition() == zentrova.Vector2f(3, 4)
    manager.CallbackMouseMove(5, 6)
    assert second == zentrova.Vector2f(3, 4)
    manager.CallbackKey(65, PRESSED)
    assert other.GetCursorPosition() == zentrova.Vector2f(0, 0) and not other.IsKeyDown(65)


def test_text_form_names_what_is_down(manager):
    manager.CallbackKey(rb.Keys.KEY_LEFT_SHIFT, PRESSED)
    manager.CallbackKey(rb.Keys.KEY_A, PRESSED)
    manager.CallbackKey(33, PRESSED)
    manager.CallbackMouseButton(rb.Mouse.BUTTON_LEFT, BUTTON_PRESSED, 1.5, 2)
    manager.CallbackMouseButton(5, BUTTON_PRESSED, 1.5, 2)
    manager.CallbackScroll(0, 1)
    manager.CallbackScroll(0.25, 1)
    assert repr(manager) == (
        "InputManager(keys_down=[33, KEY_A, KEY_LEFT_SHIFT], buttons_down=[BUTTON_LEFT, 5], "
        "cursor_position=Vector2f(1.5, 2), scroll_off_x=0.25, scroll_off_y=1, scroll_accum_x=0.25, scroll_accum_y=2)"
    )


@pytest.mark.parametrize(
    "call, args",
    [
        ("CallbackKey", (1.0, 1)),
        ("CallbackKey", ("a", 1)),
        ("CallbackKey", (2**31, 1)),
        ("CallbackKey", (-(2**31) - 1, 1)),
        ("CallbackKey", (65,)),
        ("CallbackKey", (65, 1, 0)),
        ("CallbackMouseButton", (0, 1, "x", 0.0)),
        ("CallbackMouseButton", (0.0, 1, 0.0, 0.0)),
        ("CallbackMouseMove", ("1", 2)),
        ("CallbackMouseMove", (None, 2)),
        ("CallbackScroll", (1j, 0)),
        ("IsKeyDown", (65.0,)),
        ("IsKeyDown", (None,)),
        ("IsMouseDown", (2**40,)),
    ],
)
def test_wrong_arguments_raise_type_error_and_change_nothing(manager, call, args):
    with pytest.raises(TypeError):
        getattr(manager, call)(*args)
    assert repr(manager) == FRESH_REPR


def test_parameters_have_no_names(manager):
    with pytest.raises(TypeError):
        manager.CallbackKey(key=65, action=1)
    with pytest.raises(TypeError):
        manager.CallbackMouseMove(x=1.0, y=2.0)
    assert repr(manager) == FRESH_REPR


def test_no_new_attributes(manager):
    with pytest.raises(AttributeError):
        manager.keys = []


def test_out_of_range_codes_stay_outside_the_tables():
    # Run apart: a write or read past the tables could take the interpreter down.
    out = run_isolated(
        """
        import renderer_bindings as rb

        BAD_KEYS = [-1, 349, 350, 356, 357, 360, 1000, 2**31 - 1, -2**31]
        BAD_BUTTONS = [-1, 8, 9, 12, 16, 2**31 - 1, -2**31]

        # Writes: nothing changes, neither the tables nor the fields after them.
        manager = rb.InputManager()
        fresh = repr(manager)
        for code in BAD_KEYS:
            for action in (1, 2, 0, 1):
                manager.CallbackKey(code, action)
        for code in BAD_BUTTONS:
            for action in (1, 0, 1):
                manager.CallbackMouseButton(code, action, 5.0, 6.0)
        assert repr(manager) == fresh, repr(manager)
        assert not any(manager.IsKeyDown(k) for k in range(349))
        assert not any(manager.IsMouseDown(b) for b in range(8))

        # Reads: with every tracked key and button down, codes outside still report False.
        full = rb.InputManager()
        for k in range(349):
            full.CallbackKey(k, 1)
        for b in range(8):
            full.CallbackMouseButton(b, 1, -1.0, -1.0)
        full.CallbackScroll(-1.0, -1.0)
        assert all(full.IsKeyDown(k) for k in range(349)) and all(full.IsMouseDown(b) for b in range(8))
        assert [k for k in BAD_KEYS if full.IsKeyDown(k)] == []
        assert [b for b in BAD_BUTTONS if full.IsMouseDown(b)] == []
        print("ok")
        """
    )
    assert out.strip() == "ok"


def test_without_zentrova_only_the_cursor_position_fails():
    out = run_isolated(
        """
        import sys
        sys.modules["zentrova"] = None  # makes `import zentrova` fail
        import renderer_bindings as rb

        manager = rb.InputManager()
        manager.CallbackMouseMove(1.0, 2.0)
        manager.CallbackKey(65, 1)
        try:
            manager.GetCursorPosition()
        except TypeError:
            pass
        else:
            raise SystemExit("GetCursorPosition worked without zentrova")
        assert manager.IsKeyDown(65) and "Vector2f(1, 2)" in repr(manager)
        print("ok")
        """
    )
    assert out.strip().splitlines()[-1] == "ok"
