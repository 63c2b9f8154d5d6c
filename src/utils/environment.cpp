/*
 * Reads environment variables either as one choice from a fixed list of accepted words or as an
 * on/off switch. ReadEnvironmentChoice trims and lower-cases the raw value and returns the
 * position of the first accepted word it equals, nothing for an unset or blank variable, or a
 * warning text for anything else. ReadEnvironmentSwitch turns that position into a bool and logs
 * each distinct warning once per process, through a mutex-guarded set that every switch shares.
 */
#include "utils/environment.hpp"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "utils/logger.hpp"

namespace utils {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Trims surrounding whitespace and lower-cases, so "  On\n" compares as "on".
std::string Normalised(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Joins the accepted words for the warning, e.g. {"a", "b"} gives "a, b".
std::string Listed(std::initializer_list<std::string_view> accepted) {
    std::string list;
    for (std::string_view value : accepted) {
        if (!list.empty()) list += ", ";
        list += value;
    }
    return list;
}

// A variable read at every window creation warns about a bad value only once.
bool FirstWarningFor(std::string const& warning) {
    static std::mutex mutex;
    static std::set<std::string> given;
    std::lock_guard<std::mutex> lock(mutex);
    // The insert succeeds only for a text not seen before, so a repeated warning returns false.
    return given.insert(warning).second;
}

}  // namespace

EnvironmentChoice ReadEnvironmentChoice(char const* name, std::initializer_list<std::string_view> accepted,
                                        std::string_view fallback) {
    char const* raw = std::getenv(name);
    if (raw == nullptr) return {};
    // The raw text, not this normalised one, goes into the warning so the user sees what they
    // typed.
    const std::string value = Normalised(raw);
    if (value.empty()) return {};
    std::size_t index = 0;
    for (std::string_view candidate : accepted) {
        if (value == candidate) return {index, {}};
        ++index;
    }
    // No index here tells the caller to use its own fallback; the fallback text only names it for
    // the user.
    return {std::nullopt, std::string(name) + "='" + raw + "' is not understood and is ignored (using " +
                              std::string(fallback) + "); accepted values, in any case: " + Listed(accepted)};
}

bool ReadEnvironmentSwitch(char const* name, bool fallback) {
    // The first four turn the switch off, the rest on.
    constexpr std::size_t kOffValues = 4;
    // E.g. "Yes" normalises to "yes" at position 7, which is at least 4, so the switch reads as
    // on.
    const auto choice =
        ReadEnvironmentChoice(name, {"0", "false", "off", "no", "1", "true", "on", "yes"}, fallback ? "on" : "off");
    if (!choice.warning.empty() && FirstWarningFor(choice.warning)) {
        Logger::GetInstance().core_logger()->warn(choice.warning);
    }
    // An unset, blank or unrecognised variable has no index and gives the fallback.
    return choice.index ? *choice.index >= kOffValues : fallback;
}

}  // namespace utils
