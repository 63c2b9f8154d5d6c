/*
 * Tracks keyboard and mouse state from window callbacks and renders it as text. Key and button
 * callbacks set or clear flags in fixed-size arrays indexed by code, and codes outside them are
 * ignored. Move and button events update the cursor. Scroll events keep both the latest offsets
 * and running totals. ToString lists the held codes by name, looked up in tables built from the
 * code constants.
 */
#include "renderer/input_manager.hpp"

#include <sstream>
#include <utility>

#include "math/vector_text.hpp"
#include "renderer/input_codes.hpp"

namespace renderer {

namespace {

// Each macro pairs a code with its own constant name as a string, so KEY_SPACE is listed as
// "KEY_SPACE".
#define NAMED_KEY(code) std::pair<int, const char*>(keys::code, #code)
#define NAMED_BUTTON(code) std::pair<int, const char*>(mouse::code, #code)

// CodeName scans this table linearly and returns the first match, so a code listed twice shows the
// earlier name.
constexpr std::pair<int, const char*> kKeyNames[] = {
    NAMED_KEY(KEY_SPACE), NAMED_KEY(KEY_APOSTROPHE), NAMED_KEY(KEY_COMMA), NAMED_KEY(KEY_MINUS),
    NAMED_KEY(KEY_PERIOD), NAMED_KEY(KEY_SLASH), NAMED_KEY(KEY_0), NAMED_KEY(KEY_1), NAMED_KEY(KEY_2),
    NAMED_KEY(KEY_3), NAMED_KEY(KEY_4), NAMED_KEY(KEY_5), NAMED_KEY(KEY_6), NAMED_KEY(KEY_7), NAMED_KEY(KEY_8),
    NAMED_KEY(KEY_9), NAMED_KEY(KEY_SEMICOLON), NAMED_KEY(KEY_EQUAL), NAMED_KEY(KEY_A), NAMED_KEY(KEY_B),
    NAMED_KEY(KEY_C), NAMED_KEY(KEY_D), NAMED_KEY(KEY_E), NAMED_KEY(KEY_F), NAMED_KEY(KEY_G), NAMED_KEY(KEY_H),
    NAMED_KEY(KEY_I), NAMED_KEY(KEY_J), NAMED_KEY(KEY_K), NAMED_KEY(KEY_L), NAMED_KEY(KEY_M), NAMED_KEY(KEY_N),
    NAMED_KEY(KEY_O), NAMED_KEY(KEY_P), NAMED_KEY(KEY_Q), NAMED_KEY(KEY_R), NAMED_KEY(KEY_S), NAMED_KEY(KEY_T),
    NAMED_KEY(KEY_U), NAMED_KEY(KEY_V), NAMED_KEY(KEY_W), NAMED_KEY(KEY_X), NAMED_KEY(KEY_Y), NAMED_KEY(KEY_Z),
    NAMED_KEY(KEY_LEFT_BRACKET), NAMED_KEY(KEY_BACKSLASH), NAMED_KEY(KEY_RIGHT_BRACKET),
    NAMED_KEY(KEY_GRAVE_ACCENT), NAMED_KEY(KEY_WORLD_1), NAMED_KEY(KEY_WORLD_2), NAMED_KEY(KEY_ESCAPE),
    NAMED_KEY(KEY_ENTER), NAMED_KEY(KEY_TAB), NAMED_KEY(KEY_BACKSPACE), NAMED_KEY(KEY_INSERT),
    NAMED_KEY(KEY_DELETE), NAMED_KEY(KEY_RIGHT), NAMED_KEY(KEY_LEFT), NAMED_KEY(KEY_DOWN), NAMED_KEY(KEY_UP),
    NAMED_KEY(KEY_PAGE_UP), NAMED_KEY(KEY_PAGE_DOWN), NAMED_KEY(KEY_HOME), NAMED_KEY(KEY_END),
    NAMED_KEY(KEY_CAPS_LOCK), NAMED_KEY(KEY_SCROLL_LOCK), NAMED_KEY(KEY_NUM_LOCK), NAMED_KEY(KEY_PRINT_SCREEN),
    NAMED_KEY(KEY_PAUSE), NAMED_KEY(KEY_F1), NAMED_KEY(KEY_F2), NAMED_KEY(KEY_F3), NAMED_KEY(KEY_F4),
    NAMED_KEY(KEY_F5), NAMED_KEY(KEY_F6), NAMED_KEY(KEY_F7), NAMED_KEY(KEY_F8), NAMED_KEY(KEY_F9),
    NAMED_KEY(KEY_F10), NAMED_KEY(KEY_F11), NAMED_KEY(KEY_F12), NAMED_KEY(KEY_F13), NAMED_KEY(KEY_F14),
    NAMED_KEY(KEY_F15), NAMED_KEY(KEY_F16), NAMED_KEY(KEY_F17), NAMED_KEY(KEY_F18), NAMED_KEY(KEY_F19),
    NAMED_KEY(KEY_F20), NAMED_KEY(KEY_F21), NAMED_KEY(KEY_F22), NAMED_KEY(KEY_F23), NAMED_KEY(KEY_F24),
    NAMED_KEY(KEY_F25), NAMED_KEY(KEY_KP_0), NAMED_KEY(KEY_KP_1), NAMED_KEY(KEY_KP_2), NAMED_KEY(KEY_KP_3),
    NAMED_KEY(KEY_KP_4), NAMED_KEY(KEY_KP_5), NAMED_KEY(KEY_KP_6), NAMED_KEY(KEY_KP_7), NAMED_KEY(KEY_KP_8),
    NAMED_KEY(KEY_KP_9), NAMED_KEY(KEY_KP_DECIMAL), NAMED_KEY(KEY_KP_DIVIDE), NAMED_KEY(KEY_KP_MULTIPLY),
    NAMED_KEY(KEY_KP_SUBTRACT), NAMED_KEY(KEY_KP_ADD), NAMED_KEY(KEY_KP_ENTER), NAMED_KEY(KEY_KP_EQUAL),
    NAMED_KEY(KEY_LEFT_SHIFT), NAMED_KEY(KEY_LEFT_CONTROL), NAMED_KEY(KEY_LEFT_ALT), NAMED_KEY(KEY_LEFT_SUPER),
    NAMED_KEY(KEY_RIGHT_SHIFT), NAMED_KEY(KEY_RIGHT_CONTROL), NAMED_KEY(KEY_RIGHT_ALT),
    NAMED_KEY(KEY_RIGHT_SUPER), NAMED_KEY(KEY_MENU),
};

constexpr std::pair<int, const char*> kButtonNames[] = {
    NAMED_BUTTON(BUTTON_LEFT), NAMED_BUTTON(BUTTON_RIGHT), NAMED_BUTTON(BUTTON_MIDDLE)};

#undef NAMED_KEY
#undef NAMED_BUTTON

template <std::size_t N>
std::string CodeName(std::pair<int, const char*> const (&names)[N], int code) {
    for (auto const& [value, name] : names) {
        if (value == code) return name;
    }
    return std::to_string(code);  // tracked, but no named key or button has this code
}

// Writes the held codes as a bracketed, comma-separated list in ascending code order. For example,
// with codes 3 and 7 held and only 7 named X, the output is [3, X]. With nothing held it is [].
template <std::size_t N, std::size_t M>
void WriteDown(std::ostream& out, std::array<bool, N> const& down, std::pair<int, const char*> const (&names)[M]) {
    out << '[';
    // Empty before the first item and ", " after it, so no separator leads or trails.
    const char* separator = "";
    for (std::size_t code = 0; code < N; ++code) {
        if (!down[code]) continue;
        out << separator << CodeName(names, static_cast<int>(code));
        separator = ", ";
    }
    out << ']';
}

template <std::size_t N>
bool InRange(int code) {
    // The sign is tested before the cast, so a negative code never wraps to a huge size_t.
    return code >= 0 && static_cast<std::size_t>(code) < N;
}

}  // namespace

void InputManager::CallbackKey(int key, int action) {
    // Codes outside the array, negative ones included, are dropped without touching any state.
    if (!InRange<kKeyCount>(key)) return;
    switch (action) {
        case key_action::RELEASED:
            key_down[key] = false;
            break;
        case key_action::PRESSED:
        // A repeat counts as still held, so the flag stays set while auto-repeat events arrive.
        case key_action::REPEAT:
            key_down[key] = true;
            break;
        default:
            break;  // not a key action: the state stays as it is
    }
}

void InputManager::CallbackMouseButton(int button, int action, float x, float y) {
    if (!InRange<kButtonCount>(button)) return;
    switch (action) {
        case button_action::BUTTON_RELEASED:
            button_down[button] = false;
            break;
        case button_action::BUTTON_PRESSED:
            button_down[button] = true;
            break;
        default:
            return;  // not a button action: nothing changes
    }
    // Only a press or a release moves the recorded cursor; other actions return before this line.
    cursor_position = {x, y};
}

void InputManager::CallbackMouseMove(float x, float y) { cursor_position = {x, y}; }

void InputManager::CallbackScroll(float x_offset, float y_offset) {
    // The scroll_off fields keep only the latest event, while the scroll_accum fields sum every
    // event. For example, y offsets 1 then -3 leave scroll_off_y at -3 and scroll_accum_y at -2.
    scroll_off_x = x_offset;
    scroll_off_y = y_offset;
    scroll_accum_x += x_offset;
    scroll_accum_y += y_offset;
}

// An out-of-range code reads as not down instead of indexing past the array.
bool InputManager::IsKeyDown(int key) const { return InRange<kKeyCount>(key) && key_down[key]; }

bool InputManager::IsMouseDown(int button) const { return InRange<kButtonCount>(button) && button_down[button]; }

std::string InputManager::ToString() const {
    std::ostringstream out;
    out << "InputManager(keys_down=";
    // Keys are named from kKeyNames and buttons from kButtonNames, so the same number can read
    // differently in each list.
    WriteDown(out, key_down, kKeyNames);
    out << ", buttons_down=";
    WriteDown(out, button_down, kButtonNames);
    out << ", cursor_position=" << math::ToText(cursor_position) << ", scroll_off_x=" << scroll_off_x
        << ", scroll_off_y=" << scroll_off_y << ", scroll_accum_x=" << scroll_accum_x
        << ", scroll_accum_y=" << scroll_accum_y << ')';
    return out.str();
}

}  // namespace renderer
