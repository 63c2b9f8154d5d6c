#include "utils/logger.hpp"

#include <cstdlib>
#include <string>

#include <spdlog/sinks/stdout_sinks.h>

namespace utils {

namespace {

constexpr const char* kLevelVariable = "RENDERER_LOG_LEVEL";

spdlog::level::level_enum LevelFromEnvironment() {
    const char* text = std::getenv(kLevelVariable);
    if (text == nullptr || *text == '\0') {
        return spdlog::level::info;
    }
    // from_str maps unknown names to "off"; an unknown name keeps the default instead.
    const auto level = spdlog::level::from_str(text);
    if (level == spdlog::level::off && std::string(text) != "off") {
        return spdlog::level::info;
    }
    return level;
}

}  // namespace

Logger::Logger() : m_core(std::make_shared<spdlog::logger>("core", std::make_shared<spdlog::sinks::stderr_sink_mt>())) {
    m_core->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%n] [%l] %v");
    m_core->set_level(LevelFromEnvironment());
    m_core->flush_on(spdlog::level::warn);
}

Logger& Logger::GetInstance() {
    static Logger instance;
    return instance;
}

}  // namespace utils
