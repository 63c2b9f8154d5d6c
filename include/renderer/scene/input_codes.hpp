/*
 * Defines every input code once, as an X-macro list, and expands each list twice: into a plain
 * enumeration in a namespace of its own, and into a kNamed array of NamedCode entries. An
 * enumerator and its printed name therefore come from the same line and can't disagree. Key
 * actions and mouse-button actions are separate lists, though both begin with codes 0 and 1; only
 * keys have a REPEAT action. Adding a code means adding one X(name, code) line in code order.
 */
#pragma once

#include "renderer/named_code.hpp"

// Keyboard and mouse codes. The values are those of GLFW 3, which the GLFW
// back-end delivers unchanged. Plain enumerations on purpose: scripts compare
// them with the integer codes that input events carry. Each has a fixed
// underlying type, so that any 32-bit code a script passes is a valid value.

namespace renderer {

// Every named action, mouse button and key once, in code order:
// X(name, code). The enumerations, the names the input manager prints and the
// Python enumerations are all made from these lists.
#define RENDERER_FOR_EACH_KEY_ACTION(X) \
    X(RELEASED, 0)                      \
    X(PRESSED, 1)                       \
    X(REPEAT, 2)

// Same codes as RELEASED and PRESSED, but a separate enumeration, so button actions have no
// enumerator for REPEAT (2).
#define RENDERER_FOR_EACH_BUTTON_ACTION(X) \
    X(BUTTON_RELEASED, 0)                  \
    X(BUTTON_PRESSED, 1)

// Only three buttons are named, though InputManager tracks codes 0 … 7; buttons 3 … 7 are recorded
// there but have no enumerator or name here.
#define RENDERER_FOR_EACH_MOUSE_BUTTON(X) \
    X(BUTTON_LEFT, 0)                     \
    X(BUTTON_RIGHT, 1)                    \
    X(BUTTON_MIDDLE, 2)

// The codes are sparse (58 and 60 are skipped, and nothing lies between 162 and 256), so a key's
// place in the list is not its code. The largest, KEY_MENU at 348, is the last code InputManager's
// 349-entry table can hold.
#define RENDERER_FOR_EACH_KEY(X) \
    X(KEY_SPACE, 32)             \
    X(KEY_APOSTROPHE, 39)        \
    X(KEY_COMMA, 44)             \
    X(KEY_MINUS, 45)             \
    X(KEY_PERIOD, 46)            \
    X(KEY_SLASH, 47)             \
    X(KEY_0, 48)                 \
    X(KEY_1, 49)                 \
    X(KEY_2, 50)                 \
    X(KEY_3, 51)                 \
    X(KEY_4, 52)                 \
    X(KEY_5, 53)                 \
    X(KEY_6, 54)                 \
    X(KEY_7, 55)                 \
    X(KEY_8, 56)                 \
    X(KEY_9, 57)                 \
    X(KEY_SEMICOLON, 59)         \
    X(KEY_EQUAL, 61)             \
    X(KEY_A, 65)                 \
    X(KEY_B, 66)                 \
    X(KEY_C, 67)                 \
    X(KEY_D, 68)                 \
    X(KEY_E, 69)                 \
    X(KEY_F, 70)                 \
    X(KEY_G, 71)                 \
    X(KEY_H, 72)                 \
    X(KEY_I, 73)                 \
    X(KEY_J, 74)                 \
    X(KEY_K, 75)                 \
    X(KEY_L, 76)                 \
    X(KEY_M, 77)                 \
    X(KEY_N, 78)                 \
    X(KEY_O, 79)                 \
    X(KEY_P, 80)                 \
    X(KEY_Q, 81)                 \
    X(KEY_R, 82)                 \
    X(KEY_S, 83)                 \
    X(KEY_T, 84)                 \
    X(KEY_U, 85)                 \
    X(KEY_V, 86)                 \
    X(KEY_W, 87)                 \
    X(KEY_X, 88)                 \
    X(KEY_Y, 89)                 \
    X(KEY_Z, 90)                 \
    X(KEY_LEFT_BRACKET, 91)      \
    X(KEY_BACKSLASH, 92)         \
    X(KEY_RIGHT_BRACKET, 93)     \
    X(KEY_GRAVE_ACCENT, 96)      \
    X(KEY_WORLD_1, 161)          \
    X(KEY_WORLD_2, 162)          \
    X(KEY_ESCAPE, 256)           \
    X(KEY_ENTER, 257)            \
    X(KEY_TAB, 258)              \
    X(KEY_BACKSPACE, 259)        \
    X(KEY_INSERT, 260)           \
    X(KEY_DELETE, 261)           \
    X(KEY_RIGHT, 262)            \
    X(KEY_LEFT, 263)             \
    X(KEY_DOWN, 264)             \
    X(KEY_UP, 265)               \
    X(KEY_PAGE_UP, 266)          \
    X(KEY_PAGE_DOWN, 267)        \
    X(KEY_HOME, 268)             \
    X(KEY_END, 269)              \
    X(KEY_CAPS_LOCK, 280)        \
    X(KEY_SCROLL_LOCK, 281)      \
    X(KEY_NUM_LOCK, 282)         \
    X(KEY_PRINT_SCREEN, 283)     \
    X(KEY_PAUSE, 284)            \
    X(KEY_F1, 290)               \
    X(KEY_F2, 291)               \
    X(KEY_F3, 292)               \
    X(KEY_F4, 293)               \
    X(KEY_F5, 294)               \
    X(KEY_F6, 295)               \
    X(KEY_F7, 296)               \
    X(KEY_F8, 297)               \
    X(KEY_F9, 298)               \
    X(KEY_F10, 299)              \
    X(KEY_F11, 300)              \
    X(KEY_F12, 301)              \
    X(KEY_F13, 302)              \
    X(KEY_F14, 303)              \
    X(KEY_F15, 304)              \
    X(KEY_F16, 305)              \
    X(KEY_F17, 306)              \
    X(KEY_F18, 307)              \
    X(KEY_F19, 308)              \
    X(KEY_F20, 309)              \
    X(KEY_F21, 310)              \
    X(KEY_F22, 311)              \
    X(KEY_F23, 312)              \
    X(KEY_F24, 313)              \
    X(KEY_F25, 314)              \
    X(KEY_KP_0, 320)             \
    X(KEY_KP_1, 321)             \
    X(KEY_KP_2, 322)             \
    X(KEY_KP_3, 323)             \
    X(KEY_KP_4, 324)             \
    X(KEY_KP_5, 325)             \
    X(KEY_KP_6, 326)             \
    X(KEY_KP_7, 327)             \
    X(KEY_KP_8, 328)             \
    X(KEY_KP_9, 329)             \
    X(KEY_KP_DECIMAL, 330)       \
    X(KEY_KP_DIVIDE, 331)        \
    X(KEY_KP_MULTIPLY, 332)      \
    X(KEY_KP_SUBTRACT, 333)      \
    X(KEY_KP_ADD, 334)           \
    X(KEY_KP_ENTER, 335)         \
    X(KEY_KP_EQUAL, 336)         \
    X(KEY_LEFT_SHIFT, 340)       \
    X(KEY_LEFT_CONTROL, 341)     \
    X(KEY_LEFT_ALT, 342)         \
    X(KEY_LEFT_SUPER, 343)       \
    X(KEY_RIGHT_SHIFT, 344)      \
    X(KEY_RIGHT_CONTROL, 345)    \
    X(KEY_RIGHT_ALT, 346)        \
    X(KEY_RIGHT_SUPER, 347)      \
    X(KEY_MENU, 348)

namespace key_action {
// Expanded inside key_action, so the enumerators are written key_action::RELEASED and so on; as a
// plain enumeration they still convert to integers without a cast.
enum KeyAction : unsigned int { RENDERER_FOR_EACH_KEY_ACTION(RENDERER_ENUMERATOR) };
// inline constexpr makes one array for the whole program, filled at compile time: three entries
// here, one per list line, in code order.
inline constexpr NamedCode<KeyAction> kNamed[] = {RENDERER_FOR_EACH_KEY_ACTION(RENDERER_NAMED_CODE)};
}  // namespace key_action

namespace button_action {
enum ButtonAction : unsigned int { RENDERER_FOR_EACH_BUTTON_ACTION(RENDERER_ENUMERATOR) };
// Two entries, codes 0 and 1.
inline constexpr NamedCode<ButtonAction> kNamed[] = {RENDERER_FOR_EACH_BUTTON_ACTION(RENDERER_NAMED_CODE)};
}  // namespace button_action

namespace mouse {
enum Mouse : unsigned int { RENDERER_FOR_EACH_MOUSE_BUTTON(RENDERER_ENUMERATOR) };
// Three entries, codes 0 … 2, one per named button.
inline constexpr NamedCode<Mouse> kNamed[] = {RENDERER_FOR_EACH_MOUSE_BUTTON(RENDERER_NAMED_CODE)};
}  // namespace mouse

namespace keys {
enum Keys : unsigned int { RENDERER_FOR_EACH_KEY(RENDERER_ENUMERATOR) };
// Sorted by code because the list is, with one entry per key line; the enumerators and this table
// grow together when a line is added.
inline constexpr NamedCode<Keys> kNamed[] = {RENDERER_FOR_EACH_KEY(RENDERER_NAMED_CODE)};
}  // namespace keys

}  // namespace renderer
