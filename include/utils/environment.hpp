#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace utils {

// What an environment variable says, read the same way for every setting:
// surrounding white space ignored, letters in any case.
struct EnvironmentChoice {
    // Index into the accepted values; empty when the variable is unset, blank
    // or holds a value not among them.
    std::optional<std::size_t> index;
    // For a value not among the accepted ones: a warning naming the variable,
    // the value and the accepted values, to be logged once. Otherwise empty.
    std::string warning;
};

// Matches the variable `name` against `accepted` (lower-case spellings).
// `fallback` says in the warning what is used instead.
EnvironmentChoice ReadEnvironmentChoice(char const* name, std::initializer_list<std::string_view> accepted,
                                        std::string_view fallback);

// An on/off setting: 1, true, on, yes turn it on; 0, false, off, no turn it
// off; unset or blank gives `fallback`. Any other value gives `fallback` and
// logs one warning per variable and value for the life of the process.
bool ReadEnvironmentSwitch(char const* name, bool fallback);

}  // namespace utils
