// The input code tables and the input manager's bounded state.

#include <catch2/catch.hpp>

#include <cstring>
#include <set>
#include <string>

#include "renderer/scene/input_codes.hpp"
#include "renderer/scene/input_manager.hpp"

using renderer::InputManager;

// Strictly rising codes also prove every code is unique; each name starts with KEY_ and is unique,
// and all 120 codes index within kKeyCount.
TEST_CASE("Key names are unique, in code order, and every code fits the key table") {
    std::set<std::string> names;
    unsigned int previous = 0;
    for (auto const& key : renderer::keys::kNamed) {
        INFO(key.name);
        REQUIRE(std::strncmp(key.name, "KEY_", 4) == 0);
        REQUIRE(names.insert(key.name).second);
        REQUIRE(key.code > previous);
        REQUIRE(key.code < InputManager::kKeyCount);
        previous = key.code;
    }
    REQUIRE(names.size() == 120);
    REQUIRE(renderer::keys::KEY_A == 65);
    REQUIRE(renderer::keys::KEY_MENU == 348);
}

// Every named button code indexes within kButtonCount, and the third entry is the middle button.
TEST_CASE("Mouse button names fit the button table") {
    for (auto const& button : renderer::mouse::kNamed) {
        INFO(button.name);
        REQUIRE(button.code < InputManager::kButtonCount);
    }
    REQUIRE(std::string(renderer::mouse::kNamed[2].name) == "BUTTON_MIDDLE");
}

// A fresh manager per key, so ToString lists only that one key as down.
TEST_CASE("Every named key prints by its name when down") {
    for (auto const& key : renderer::keys::kNamed) {
        InputManager input;
        input.CallbackKey(static_cast<int>(key.code), renderer::key_action::PRESSED);
        REQUIRE(input.IsKeyDown(static_cast<int>(key.code)));
        REQUIRE_THAT(input.ToString(), Catch::StartsWith("InputManager(keys_down=[" + std::string(key.name) + "]"));
    }
}

// An action code that is neither pressed, repeat nor released, here 7, leaves the key down.
TEST_CASE("Key actions: pressed and repeat hold a key down, released lets it go, others change nothing") {
    InputManager input;
    input.CallbackKey(65, renderer::key_action::REPEAT);
    REQUIRE(input.IsKeyDown(65));
    input.CallbackKey(65, 7);
    REQUIRE(input.IsKeyDown(65));
    input.CallbackKey(65, renderer::key_action::RELEASED);
    REQUIRE_FALSE(input.IsKeyDown(65));
}

// Out-of-range codes include 349, just above KEY_MENU at 348, and both int extremes; none may be
// recorded or read as down.
TEST_CASE("Codes outside the tables are ignored and read as up") {
    InputManager input;
    for (int code : {-1, 349, 2147483647, -2147483647 - 1}) {
        INFO(code);
        input.CallbackKey(code, renderer::key_action::PRESSED);
        REQUIRE_FALSE(input.IsKeyDown(code));
    }
    for (int button : {-1, 8, 2147483647}) {
        input.CallbackMouseButton(button, renderer::button_action::BUTTON_PRESSED, 1, 2);
        REQUIRE_FALSE(input.IsMouseDown(button));
    }
    // An ignored button leaves the cursor where it was.
    REQUIRE(input.ToString().find("cursor_position=Vector2f(0, 0)") != std::string::npos);
    // A tracked code with no name prints as its number.
    input.CallbackKey(0, renderer::key_action::PRESSED);
    // Key 0 and button 7 have no names and print as numbers; a tracked button press also records
    // the cursor, now (3, 4).
    input.CallbackMouseButton(7, renderer::button_action::BUTTON_PRESSED, 3, 4);
    REQUIRE_THAT(input.ToString(), Catch::StartsWith("InputManager(keys_down=[0], buttons_down=[7], "
                                                     "cursor_position=Vector2f(3, 4)"));
}

// The offsets keep only the last call, (0.5, 2), while the totals add both: 1.5 + 0.5 = 2 and -1 +
// 2 = 1.
TEST_CASE("Scrolling sets the offsets and adds to the totals") {
    InputManager input;
    input.CallbackScroll(1.5f, -1);
    input.CallbackScroll(0.5f, 2);
    REQUIRE_THAT(input.ToString(), Catch::EndsWith("scroll_off_x=0.5, scroll_off_y=2, scroll_accum_x=2, "
                                                   "scroll_accum_y=1)"));
}
