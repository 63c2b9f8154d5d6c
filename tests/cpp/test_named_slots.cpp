// The dense named table both managers keep their entries in.

#include <catch2/catch.hpp>

#include <memory>
#include <stdexcept>
#include <string>

#include "renderer/scene/named_slots.hpp"

namespace {

using Slots = renderer::NamedSlots<int, 4>;

std::shared_ptr<int> Value(int v) { return std::make_shared<int>(v); }

// The values in slot order.
std::vector<int> Contents(Slots const& slots) {
    std::vector<int> values;
    for (unsigned int i = 0; i < slots.Count(); ++i) values.push_back(*slots.At(i));
    return values;
}

}  // namespace

TEST_CASE("NamedSlots stores, finds and replaces by name") {
    Slots slots("Cache", "things");
    slots.Store("a", Value(1));
    slots.Store("b", Value(2));
    REQUIRE(slots.Count() == 2);
    REQUIRE(*slots.Find("b") == 2);
    REQUIRE(slots.Find("missing") == nullptr);

    // Storing under an existing name replaces the value in its slot, leaving the count at 2.
    slots.Store("a", Value(10));
    REQUIRE(slots.Count() == 2);
    REQUIRE(Contents(slots) == std::vector<int>{10, 2});
}

TEST_CASE("NamedSlots erasing moves the last entry into the freed slot") {
    Slots slots("Cache", "things");
    for (int i = 0; i < 4; ++i) slots.Store(std::string(1, static_cast<char>('a' + i)), Value(i));
    // After a to d hold 0 to 3, erasing b moves the last entry, d's 3, into slot 1.
    slots.Erase("b");
    REQUIRE(Contents(slots) == std::vector<int>{0, 3, 2});
    // The moved entry is still found by its name, and erasing it again keeps the table dense.
    REQUIRE(*slots.Find("d") == 3);
    // d now sits in slot 1 and c is last, so c's 2 moves into slot 1, leaving {0, 2}.
    slots.Erase("d");
    REQUIRE(Contents(slots) == std::vector<int>{0, 2});
    slots.Erase("c");
    slots.Erase("a");
    REQUIRE(slots.Count() == 0);
    // Erasing a name that is absent, even from an empty table, leaves it unchanged.
    slots.Erase("a");  // nothing left: nothing happens
    REQUIRE(slots.Count() == 0);
}

TEST_CASE("NamedSlots releases an erased entry") {
    Slots slots("Cache", "things");
    auto held = Value(7);
    slots.Store("x", held);
    // The table's copy and the local one make 2 owners; after the erase only the local one
    // remains.
    REQUIRE(held.use_count() == 2);
    slots.Erase("x");
    REQUIRE(held.use_count() == 1);
}

TEST_CASE("NamedSlots refuses a new name in a full table, but not a replacement") {
    Slots slots("Cache", "things");
    for (int i = 0; i < 4; ++i) slots.Store(std::to_string(i), Value(i));
    // Capacity is the template argument 4; the message uses the two constructor strings and the
    // refused name.
    REQUIRE_THROWS_WITH(slots.Store("new", Value(9)),
                        "Cache is full: it holds 4 things; delete one before adding 'new'");
    REQUIRE_THROWS_AS(slots.RequireRoomFor("new"), std::length_error);
    // A name already present needs no new slot, so a full table still accepts it.
    REQUIRE_NOTHROW(slots.RequireRoomFor("2"));
    slots.Store("2", Value(20));
    REQUIRE(Contents(slots) == std::vector<int>{0, 1, 20, 3});
}

TEST_CASE("NamedSlots refuses an index at or past the count") {
    Slots slots("Cache", "things");
    slots.Store("a", Value(1));
    REQUIRE(*slots.At(0) == 1);
    // With one entry only index 0 is valid; index 1 and the largest unsigned value both throw
    // out_of_range.
    REQUIRE_THROWS_WITH(slots.At(1), "Cache index 1 is out of range: it holds 1 things");
    REQUIRE_THROWS_AS(slots.At(4294967295u), std::out_of_range);
}
