"""An interactive cube viewer in a GLFW window.

Arrow keys or W/A/S/D orbit the camera, dragging with the left button turns it,
the scroll wheel zooms, Escape closes. Window events are forwarded to an
InputManager, which the frame loop queries.

    python examples/interactive_viewer.py             # until closed
    python examples/interactive_viewer.py --frames 60 # a fixed number of frames
    python examples/interactive_viewer.py --headless --frames 1 --screenshot viewer.png
                                                      # one frame without a display, saved
"""

import argparse
import math

import numpy as np

import renderer_bindings as rb
from renderer_bindings import Keys, Mouse
from scene import FRAGMENT_SHADER, VERTEX_SHADER, checkerboard, cube_vertex_array, draw_cube, look_at, perspective

ORBIT_SPEED = 1.5  # radians per second
DRAG_SPEED = 0.01  # radians per pixel


def save_screenshot(window: rb.Window, path: str) -> None:
    import renderer_draw as rd

    rd.save_image(path, rd.read_pixels(window))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--frames", type=int, default=0, help="stop after this many frames (0: run until closed)")
    parser.add_argument("--headless", action="store_true", help="render without a display (EGL; no input)")
    parser.add_argument("--screenshot", help="save the last frame to this PNG or JPEG file")
    args = parser.parse_args()

    config = rb.WindowConfig()
    config.backend = rb.WindowBackend.TYPE_EGL if args.headless else rb.WindowBackend.TYPE_GLFW
    config.title = "renderer_bindings viewer"
    config.width, config.height = 800, 600
    window = rb.Window(config)

    input_state = rb.InputManager()
    window.RegisterKeyboardCallback(lambda key, action, mods: input_state.CallbackKey(key, action))
    window.RegisterMouseButtonCallback(input_state.CallbackMouseButton)
    window.RegisterMouseMoveCallback(input_state.CallbackMouseMove)
    window.RegisterScrollCallback(input_state.CallbackScroll)

    program = rb.Program("cube", VERTEX_SHADER, FRAGMENT_SHADER)
    vertex_array = cube_vertex_array(program)
    texture = rb.Texture(rb.TextureData(checkerboard()))

    yaw, pitch, frame, dt = 0.6, 0.4, 0, 1 / 60
    last_cursor: tuple[float, float] | None = None
    while window.active:
        window.Begin()
        if input_state.IsKeyDown(Keys.KEY_ESCAPE):
            window.RequestClose()
        yaw += (
            dt
            * ORBIT_SPEED
            * (held(input_state, Keys.KEY_RIGHT, Keys.KEY_D) - held(input_state, Keys.KEY_LEFT, Keys.KEY_A))
        )
        pitch += (
            dt
            * ORBIT_SPEED
            * (held(input_state, Keys.KEY_UP, Keys.KEY_W) - held(input_state, Keys.KEY_DOWN, Keys.KEY_S))
        )
        cursor = input_state.GetCursorPosition()
        if input_state.IsMouseDown(Mouse.BUTTON_LEFT) and last_cursor is not None:
            yaw += DRAG_SPEED * (cursor.x - last_cursor[0])
            pitch += DRAG_SPEED * (cursor.y - last_cursor[1])
        last_cursor = (cursor.x, cursor.y)
        pitch = max(-1.5, min(1.5, pitch))
        distance = max(1.5, 4.0 - 0.25 * input_state.GetScrollAccumY())

        eye = distance * np.array([math.cos(pitch) * math.sin(yaw), math.sin(pitch), math.cos(pitch) * math.cos(yaw)])
        aspect = window.width / max(window.height, 1)
        view_projection = perspective(45.0, aspect, 0.1, 100.0) @ look_at(eye, [0, 0, 0], [0, 1, 0])
        draw_cube(program, vertex_array, texture, np.identity(4, np.float32), view_projection)
        frame += 1
        last = bool(args.frames) and frame >= args.frames
        if last and args.screenshot:
            save_screenshot(window, args.screenshot)
        window.End()

        if last:
            window.RequestClose()
    print(f"closed after {frame} frames")


def held(input_state: rb.InputManager, *keys: rb.Keys) -> float:
    return float(any(input_state.IsKeyDown(key) for key in keys))


if __name__ == "__main__":
    main()
