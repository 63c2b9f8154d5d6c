// Format strings as vertex_array takes them: fields, offsets, stride and divisor.

#include <catch2/catch.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "renderer/gl/vertex_format.hpp"

namespace {

using renderer::eScalarType;
using renderer::ParseVertexFormat;

}  // namespace

TEST_CASE("A format gives packed fields with their types, gaps and the stride") {
    // The 12x gap adds bytes but takes no name, so the four names pair with the four typed tokens.
    const auto source = ParseVertexFormat("vertex_array", "3f 12x 4nu1 2i2 f2", {"p", "c", "cell", "h"});
    REQUIRE(source.fields.size() == 4);
    REQUIRE(source.stride == 34u);  // 3f, 12 bytes of gap, 4nu1, 2i2, f2
    REQUIRE(source.divisor == 0u);
    const auto& colour = source.fields[1];
    REQUIRE(colour.name == "c");
    // Offset 24 is the 12 bytes of 3f plus the 12-byte gap before it.
    REQUIRE(colour.offset == 24u);
    REQUIRE(colour.component == eScalarType::UINT_8);
    REQUIRE(colour.normalized);
    REQUIRE(colour.shape == std::vector<std::uint32_t>{4});
    REQUIRE(source.fields[2].component == eScalarType::INT_16);
    REQUIRE_FALSE(source.fields[2].normalized);
    // 24 + 4 bytes of colour + two 2-byte values of cell gives 32; the 2-byte half float then ends
    // the stride at 34.
    REQUIRE(source.fields[3].offset == 32u);
    REQUIRE(source.fields[3].component == eScalarType::FLOAT_16);
}

TEST_CASE("The divisor ends the last token or stands alone") {
    REQUIRE(ParseVertexFormat("vertex_array", "16f/i", {"m"}).divisor == 1u);
    // A divisor standing alone after a space still applies to the whole format.
    REQUIRE(ParseVertexFormat("vertex_array", "3f 3f /r", {"a", "b"}).divisor == renderer::kPerRenderDivisor);
    // The /v suffix parses but yields the same divisor as none.
    REQUIRE(ParseVertexFormat("vertex_array", "3f/v", {"a"}).divisor == 0u);
}

TEST_CASE("Formats that do not parse are refused naming the token") {
    // A format that parses is reported by FAIL with its text; otherwise the std::invalid_argument
    // message must contain the expected words.
    const auto refused = [](std::string const& format, std::vector<std::string> const& names, char const* words) {
        try {
            ParseVertexFormat("vertex_array", format, names);
            FAIL("accepted " << format);
        } catch (std::invalid_argument const& error) {
            REQUIRE_THAT(error.what(), Catch::Contains(words));
        }
    };
    refused("3g", {"a"}, "token '3g' is not [count]type");
    refused("0f", {"a"}, "token '0f' needs a count");
    refused("99999999f", {"a"}, "has a count past");
    refused("3f/q", {"a"}, "'/q' is not a divisor");
    refused("3f/i 2f", {"a", "b"}, "comes only after the last token");
    refused("3f 2f", {"a"}, "token '2f' has no name left");
    // Typed tokens and names are counted against each other, so an extra name is refused as well.
    refused("3f", {"a", "b"}, "has 1 attribute tokens, and 2 input names");
    refused("", {}, "describes no bytes");
}
