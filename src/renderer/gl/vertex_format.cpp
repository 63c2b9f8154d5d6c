/*
 * Parses a whitespace-separated vertex format string such as '3f 2x4 4nu1/i' into a VertexSource.
 * The result holds one VertexField per attribute token, each with the next name from `names`, its
 * component type, its normalized flag and its byte offset, plus the record stride and an optional
 * divisor. Each token is a count followed by a spelling. The spelling is looked up in two tables:
 * one for attribute types and one for padding gaps, which only move the offset forward. A
 * malformed token, a mismatched name count or an empty record throws std::invalid_argument through
 * Refuse, with the caller's `what` and the whole format in the message.
 */
#include "renderer/gl/vertex_format.hpp"

#include <cctype>
#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace renderer {

namespace {

// One accepted attribute spelling gives the scalar type stored and whether integers are read as
// normalized fractions.
struct TokenType {
    char const* spelling;  // after the count
    eScalarType component;
    bool normalized;
    char const* unsupported;  // data no input takes, named when linked
};

// Every spelling of a component type after the count.
constexpr TokenType kTokenTypes[] = {
    {"f", eScalarType::FLOAT_32, false, ""},         {"f4", eScalarType::FLOAT_32, false, ""},
    {"f2", eScalarType::FLOAT_16, false, ""},        {"f1", eScalarType::UINT_8, true, ""},
    {"f8", eScalarType::FLOAT_32, false, "float64"}, {"nf", eScalarType::FLOAT_32, false, ""},
    {"nf4", eScalarType::FLOAT_32, false, ""},       {"nf2", eScalarType::FLOAT_16, false, ""},
    {"nf1", eScalarType::UINT_8, true, ""},          {"i", eScalarType::INT_32, false, ""},
    {"i4", eScalarType::INT_32, false, ""},          {"i2", eScalarType::INT_16, false, ""},
    {"i1", eScalarType::INT_8, false, ""},           {"u", eScalarType::UINT_32, false, ""},
    {"u4", eScalarType::UINT_32, false, ""},         {"u2", eScalarType::UINT_16, false, ""},
    {"u1", eScalarType::UINT_8, false, ""},          {"ni", eScalarType::INT_32, true, ""},
    {"ni4", eScalarType::INT_32, true, ""},          {"ni2", eScalarType::INT_16, true, ""},
    {"ni1", eScalarType::INT_8, true, ""},           {"nu", eScalarType::UINT_32, true, ""},
    {"nu4", eScalarType::UINT_32, true, ""},         {"nu2", eScalarType::UINT_16, true, ""},
    {"nu1", eScalarType::UINT_8, true, ""},
};

// Gap spellings and the bytes each unit skips, so '3x4' skips 12 bytes.
constexpr struct {
    char const* spelling;
    std::uint64_t bytes;
} kPaddings[] = {{"x", 1}, {"x1", 1}, {"x2", 2}, {"x4", 4}, {"x8", 8}};

// Big enough for any record GL takes (GL_MAX_VERTEX_ATTRIB_STRIDE is far less).
constexpr std::uint64_t kMostCount = 1u << 20;

// Every refusal reads "<what>: format '<format>': <why>", so the caller sees the whole string it
// passed.
[[noreturn]] void Refuse(char const* what, std::string const& format, std::string const& why) {
    throw std::invalid_argument(std::string(what) + ": format '" + format + "': " + why);
}

// Any other suffix is refused, including the empty one in '3f/'. Refuse never returns, so control
// cannot run past the end.
std::uint32_t DivisorOf(char const* what, std::string const& format, std::string const& suffix) {
    if (suffix == "v") return 0;
    if (suffix == "i") return 1;
    if (suffix == "r") return kPerRenderDivisor;
    Refuse(what, format, "'/" + suffix + "' is not a divisor: use /v (per vertex), /i (per instance) or /r (per draw)");
}

// Splits on runs of whitespace, so an empty or blank format yields no tokens.
std::vector<std::string> Tokens(std::string const& format) {
    std::istringstream words(format);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    return tokens;
}

}  // namespace

VertexSource ParseVertexFormat(char const* what, std::string const& format, std::vector<std::string> const& names) {
    std::vector<std::string> tokens = Tokens(format);
    VertexSource source;
    // The divisor ends the last token ("16f/i") or stands alone ("3f 3f /i").
    if (!tokens.empty()) {
        // Only the last token is searched here, and a slash in any earlier token is refused inside
        // the loop.
        std::string& last = tokens.back();
        const auto slash = last.find('/');
        if (slash != std::string::npos) {
            source.divisor = DivisorOf(what, format, last.substr(slash + 1));
            // The divisor is stripped so the count and type can parse. In '3f 3f /i' this leaves
            // an empty token, which is dropped.
            last.erase(slash);
            if (last.empty()) tokens.pop_back();
        }
    }
    std::uint64_t offset = 0;
    std::size_t named = 0;
    for (auto const& token : tokens) {
        std::size_t digits = 0;
        while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
        // More than seven digits is refused before stoull, so no count can overflow. Seven digits
        // still allow values above kMostCount, and the check below catches those.
        if (digits > 7) Refuse(what, format, "token '" + token + "' has a count past " + std::to_string(kMostCount));
        // A bare type means a count of 1, so 'f' is one component and '16f' is sixteen.
        const std::uint64_t count = digits == 0 ? 1 : std::stoull(token.substr(0, digits));
        const std::string type = token.substr(digits);
        if (count == 0 || count > kMostCount) {
            Refuse(what, format, "token '" + token + "' needs a count of 1 .. " + std::to_string(kMostCount));
        }
        if (token.find('/') != std::string::npos) {
            Refuse(what, format, "token '" + token + "': a divisor (/v, /i, /r) comes only after the last token");
        }
        bool padding = false;
        for (auto const& gap : kPaddings) {
            if (type == gap.spelling) {
                // The gap spellings are distinct, so at most one entry matches. Gaps take no name
                // and make no field.
                offset += count * gap.bytes;
                padding = true;
            }
        }
        if (padding) continue;
        TokenType const* found = nullptr;
        for (auto const& entry : kTokenTypes) {
            if (type == entry.spelling) found = &entry;
        }
        // A count with no type, such as '4', leaves an empty type and is refused here.
        if (found == nullptr) {
            Refuse(what, format,
                   "token '" + token +
                       "' is not [count]type: types are f f1 f2 f4 f8, i i1 i2 i4, u u1 u2 u4, ni1 ni2 ni4, nu1 nu2 "
                       "nu4, nf nf1 nf2 nf4 and the gap x x1 x2 x4 x8");
        }
        // Names are used in token order, and the message names the first token left without one.
        if (named == names.size()) {
            Refuse(what, format,
                   "names " + std::to_string(names.size()) + " inputs, and token '" + token + "' has no name left");
        }
        VertexField field;
        field.name = names[named++];
        field.component = found->component;
        field.unsupported = found->unsupported;
        field.normalized = found->normalized;
        // The count becomes a one-dimensional shape, which ResolveVertexSource later checks
        // against the input's rows and columns.
        field.shape = {static_cast<std::uint32_t>(count)};
        field.offset = offset;
        // Data no input accepts (the f8 spelling) is sized at 8 bytes per component, so later
        // offsets still account for it. For example, '2f8 x4' puts the field at offset 0 and moves
        // the offset to 16, and the gap then makes the stride 20.
        const std::uint64_t component_bytes = field.unsupported.empty() ? ScalarBytes(field.component) : 8u;
        offset += count * component_bytes;
        source.fields.push_back(std::move(field));
    }
    // Leftover names are refused as well, so names and attribute tokens pair one to one.
    if (named != names.size()) {
        Refuse(what, format,
               "has " + std::to_string(named) + " attribute tokens, and " + std::to_string(names.size()) +
                   " input names were given");
    }
    // Refuses an empty format, or one that is only a divisor such as '/i'. A record made only of
    // padding still has bytes and passes.
    if (offset == 0) Refuse(what, format, "describes no bytes");
    source.stride = offset;
    return source;
}

}  // namespace renderer
