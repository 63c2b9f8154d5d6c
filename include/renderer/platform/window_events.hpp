#pragma once

#include <functional>

namespace renderer {

using KeyboardCallback = std::function<void(int key, int action, int mods)>;
using MouseButtonCallback = std::function<void(int button, int action, double x, double y)>;
using MouseMoveCallback = std::function<void(double x, double y)>;
using ScrollCallback = std::function<void(double x_offset, double y_offset)>;
using ResizeCallback = std::function<void(int width, int height)>;

// The handlers a script registered with a window (empty when none).
struct WindowEvents {
    KeyboardCallback keyboard;
    MouseButtonCallback mouse_button;
    MouseMoveCallback mouse_move;
    ScrollCallback scroll;
    ResizeCallback resize;
};

}  // namespace renderer
