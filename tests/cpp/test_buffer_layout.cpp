// Element sizes, offsets and strides of vertex layouts.

#include <catch2/catch.hpp>

#include <limits>
#include <stdexcept>
#include <vector>

#include "renderer/gl/buffer_layout.hpp"

using renderer::BufferElement;
using renderer::BufferLayout;
using renderer::eElementType;

// Every type is four bytes per component, e.g. FLOAT_3 has 3 components and 12 bytes; a
// BufferElement fills its count and size the same way.
TEST_CASE("Element count and size of every element type") {
    struct Row {
        eElementType type;
        std::uint32_t count;
    };
    const Row rows[] = {
        {eElementType::FLOAT_1, 1}, {eElementType::FLOAT_2, 2}, {eElementType::FLOAT_3, 3}, {eElementType::FLOAT_4, 4},
        {eElementType::INT_1, 1},   {eElementType::INT_2, 2},   {eElementType::INT_3, 3},   {eElementType::INT_4, 4},
    };
    for (Row const& row : rows) {
        INFO(renderer::ToString(row.type));
        REQUIRE(renderer::GetElementCount(row.type) == row.count);
        REQUIRE(renderer::GetElementSize(row.type) == 4 * row.count);
        const BufferElement element("e", row.type, false);
        REQUIRE(element.count == row.count);
        REQUIRE(element.size == 4 * row.count);
    }
    // A value that is none of the listed types is refused with invalid_argument.
    REQUIRE_THROWS_AS(renderer::GetElementCount(static_cast<eElementType>(99)), std::invalid_argument);
}

TEST_CASE("Offsets are the running sum of sizes and the stride their total") {
    // Position takes bytes 0 to 11 and uv (8 bytes) starts at 12; cell (8 bytes) starts at 20, so
    // the stride is 28.
    BufferLayout layout({BufferElement("position", eElementType::FLOAT_3, false),
                         BufferElement("uv", eElementType::FLOAT_2, false),
                         BufferElement("cell", eElementType::INT_2, false)});
    REQUIRE(layout.num_elements() == 3);
    REQUIRE(layout.GetElementByIndex(0).offset == 0);
    REQUIRE(layout.GetElementByIndex(1).offset == 12);
    REQUIRE(layout.GetElementByIndex(2).offset == 20);
    REQUIRE(layout.GetStride() == 28);

    // An element whose offset says otherwise is placed at the end all the same.
    BufferElement colour("colour", eElementType::FLOAT_4, true);
    // AddElement sets the offset to the current stride, 28, and the stride grows by 16 to 44.
    colour.offset = 1000;
    layout.AddElement(colour);
    REQUIRE(layout.GetElementByIndex(3).offset == 28);
    REQUIRE(layout.GetStride() == 44);
}

TEST_CASE("An empty layout has stride 0 and no element 0") {
    BufferLayout layout;
    REQUIRE(layout.GetStride() == 0);
    // The message names both the index asked for and the element count.
    REQUIRE_THROWS_WITH(layout.GetElementByIndex(0),
                        "BufferLayout: element index 0 is out of range (the layout has 0 elements)");
}

TEST_CASE("A stride beyond 32 bits is refused and leaves the layout as it was") {
    BufferElement huge("huge", eElementType::FLOAT_4, false);
    // A size close to the 32-bit maximum, so adding another 16-byte element would overflow the
    // stride.
    huge.size = std::numeric_limits<std::uint32_t>::max() - 8;
    BufferLayout layout({huge});
    // After the throw the layout must still hold only the one element, with its stride unchanged.
    REQUIRE_THROWS_AS(layout.AddElement(BufferElement("more", eElementType::FLOAT_4, false)), std::overflow_error);
    REQUIRE(layout.num_elements() == 1);
    REQUIRE(layout.GetStride() == huge.size);
}
