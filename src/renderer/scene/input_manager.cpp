/*
 * Tracks input state fed in by window callbacks: which keys and mouse buttons are held, the cursor
 * position, and both the last and the accumulated scroll offsets. Key and button codes index fixed
 * tables directly. A code outside a table is ignored when written and reads as not held. ToString
 * lists the held codes by name, and falls back to the number for a code with no name.
 */
#include "renderer/scene/input_manager.hpp"

#include <sstream>

#include "math/vector_text.hpp"
#include "renderer/scene/input_codes.hpp"

namespace renderer {

namespace {

// Searches the name table linearly; a code absent from it prints as its decimal number, so code 7
// with no name becomes "7".
template <typename Code, std::size_t N>
std::string CodeName(NamedCode<Code> const (&names)[N], std::size_t code) {
    for (auto const& named : names) {
        if (named.code == code) return named.name;
    }
    return std::to_string(code);  // tracked, but no named key or button has this code
}

// Writes the held codes in ascending order as a bracketed list; the separator is empty before the
// first item, so no leading comma appears.
template <std::size_t N, typename Code, std::size_t M>
void WriteDown(std::ostream& out, std::array<bool, N> const& down, NamedCode<Code> const (&names)[M]) {
    out << '[';
    const char* separator = "";
    for (std::size_t code = 0; code < N; ++code) {
        if (!down[code]) continue;
        out << separator << CodeName(names, code);
        separator = ", ";
    }
    out << ']';
}

// The table slot of `code`; `N` (no slot) for a code outside the table.
template <std::size_t N>
std::size_t Slot(int code) {
    // Negative codes and codes of N or more all map to N, so callers need only one check; with N =
    // 8, code 3 gives 3, while -1 and 8 both give 8.
    return code >= 0 && static_cast<std::size_t>(code) < N ? static_cast<std::size_t>(code) : N;
}

}  // namespace

void InputManager::CallbackKey(int key, int action) {
    const std::size_t slot = Slot<kKeyCount>(key);
    if (slot == kKeyCount) return;
    switch (action) {
        case key_action::RELEASED:
            key_down[slot] = false;
            break;
        case key_action::PRESSED:
        // A repeat keeps the key marked as held.
        case key_action::REPEAT:
            key_down[slot] = true;
            break;
        default:
            break;  // not a key action: the state stays as it is
    }
}

void InputManager::CallbackMouseButton(int button, int action, float x, float y) {
    const std::size_t slot = Slot<kButtonCount>(button);
    if (slot == kButtonCount) return;
    switch (action) {
        case button_action::BUTTON_RELEASED:
            button_down[slot] = false;
            break;
        case button_action::BUTTON_PRESSED:
            button_down[slot] = true;
            break;
        default:
            return;  // not a button action: nothing changes
    }
    // The cursor moves only on a recognised press or release of a tracked button.
    cursor_position = {x, y};
}

void InputManager::CallbackMouseMove(float x, float y) { cursor_position = {x, y}; }

void InputManager::CallbackScroll(float x_offset, float y_offset) {
    scroll_off_x = x_offset;
    scroll_off_y = y_offset;
    scroll_accum_x += x_offset;
    scroll_accum_y += y_offset;
}

bool InputManager::IsKeyDown(int key) const {
    const std::size_t slot = Slot<kKeyCount>(key);
    return slot != kKeyCount && key_down[slot];
}

bool InputManager::IsMouseDown(int button) const {
    const std::size_t slot = Slot<kButtonCount>(button);
    return slot != kButtonCount && button_down[slot];
}

std::string InputManager::ToString() const {
    std::ostringstream out;
    out << "InputManager(keys_down=";
    WriteDown(out, key_down, keys::kNamed);
    out << ", buttons_down=";
    WriteDown(out, button_down, mouse::kNamed);
    out << ", cursor_position=" << math::ToText(cursor_position) << ", scroll_off_x=" << scroll_off_x
        << ", scroll_off_y=" << scroll_off_y << ", scroll_accum_x=" << scroll_accum_x
        << ", scroll_accum_y=" << scroll_accum_y << ')';
    return out.str();
}

}  // namespace renderer
