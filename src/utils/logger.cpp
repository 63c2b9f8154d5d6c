#include "utils/logger.hpp"

#include <string>

#include <spdlog/sinks/stdout_sinks.h>

#include "utils/environment.hpp"

namespace utils {

namespace {

constexpr const char* kLevelVariable = "RENDERER_LOG_LEVEL";

struct LevelSetting {
    spdlog::level::level_enum level = spdlog::level::info;
    std::string warning;
};

// spdlog's own parser takes only exact lower-case names and maps any other
// text to "off", which would silence the log over a typing error.
LevelSetting LevelFromEnvironment() {
    using spdlog::level::level_enum;
    constexpr level_enum kLevels[] = {level_enum::trace, level_enum::debug, level_enum::info,     level_enum::warn,
                                      level_enum::warn,  level_enum::err,   level_enum::critical, level_enum::off};
    const auto choice = ReadEnvironmentChoice(
        kLevelVariable, {"trace", "debug", "info", "warn", "warning", "error", "critical", "off"}, "info");
    if (!choice.index) return {level_enum::info, choice.warning};
    return {kLevels[*choice.index], {}};
}

}  // namespace

Logger::Logger() : m_core(std::make_shared<spdlog::logger>("core", std::make_shared<spdlog::sinks::stderr_sink_mt>())) {
    m_core->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%n] [%l] %v");
    const LevelSetting setting = LevelFromEnvironment();
    m_core->set_level(setting.level);
    m_core->flush_on(spdlog::level::warn);
    if (!setting.warning.empty()) m_core->warn(setting.warning);
}

Logger& Logger::GetInstance() {
    static Logger instance;
    return instance;
}

}  // namespace utils
