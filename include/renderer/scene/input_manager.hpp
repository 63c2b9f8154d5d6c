#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "math/vector.hpp"
#include "renderer/api.hpp"

namespace renderer {

// The current keyboard, mouse and scroll state, fed from window events
// (CallbackKey takes the key and action of a keyboard event) and queried by
// code. Key codes 0 … 348 and mouse buttons 0 … 7 are tracked; an event with
// a code outside these ranges changes nothing, and querying such a code
// reports false. A new manager is all zeros: nothing down, cursor at (0, 0),
// no scroll.
class KORVANE_API InputManager {
public:
    static constexpr std::size_t kKeyCount = 349;
    static constexpr std::size_t kButtonCount = 8;

    void CallbackKey(int key, int action);
    void CallbackMouseButton(int button, int action, float x, float y);
    void CallbackMouseMove(float x, float y);
    // Sets the last scroll offsets and adds them to the accumulated scroll.
    void CallbackScroll(float x_offset, float y_offset);

    bool IsKeyDown(int key) const;
    bool IsMouseDown(int button) const;

    math::Vector2<float> GetCursorPosition() const { return cursor_position; }
    float GetScrollOffX() const { return scroll_off_x; }
    float GetScrollOffY() const { return scroll_off_y; }
    float GetScrollAccumX() const { return scroll_accum_x; }
    float GetScrollAccumY() const { return scroll_accum_y; }

    // "InputManager(keys_down=[KEY_A], buttons_down=[BUTTON_LEFT], cursor_position=Vector2f(1, 2), …)"
    std::string ToString() const;

private:
    std::array<bool, kKeyCount> key_down{};
    std::array<bool, kButtonCount> button_down{};
    math::Vector2<float> cursor_position{};
    float scroll_off_x = 0.0f;
    float scroll_off_y = 0.0f;
    float scroll_accum_x = 0.0f;
    float scroll_accum_y = 0.0f;
};

}  // namespace renderer
