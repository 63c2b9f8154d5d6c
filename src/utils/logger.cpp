#include "utils/logger.hpp"

#include <string>
#include <utility>

#include <spdlog/sinks/stdout_sinks.h>

#include "forwarding_sink.hpp"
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

// Every area's lines read "[core]" on standard error, as the one logger's
// always have; the area shows in the forwarded records' names.
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [core] [%l] %v";

std::shared_ptr<spdlog::logger> MakeLogger(std::string name, std::shared_ptr<ForwardingSink> const& sink,
                                           spdlog::level::level_enum level) {
    auto logger = std::make_shared<spdlog::logger>(std::move(name), sink);
    logger->set_level(level);
    logger->flush_on(spdlog::level::warn);
    return logger;
}

}  // namespace

Logger::Logger() {
    auto standard_error = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    const LevelSetting setting = LevelFromEnvironment();
    standard_error->set_level(setting.level);
    m_standard_error_level = setting.level;
    m_sink = std::make_shared<ForwardingSink>(standard_error);
    m_sink->set_pattern(kPattern);
    m_core = MakeLogger("core", m_sink, setting.level);
    if (!setting.warning.empty()) m_core->warn(setting.warning);
}

std::shared_ptr<spdlog::logger> Logger::area_logger(std::string const& area) {
    std::lock_guard<std::mutex> lock(m_areas_mutex);
    auto& logger = m_areas[area];
    if (!logger) logger = MakeLogger(area, m_sink, m_core->level());
    return logger;
}

void Logger::SetForwarder(Forwarder forwarder) {
    m_sink->SetForwarder(forwarder);
    // The forwarder chooses by its own levels, which may be set at any time.
    const auto level = forwarder != nullptr ? spdlog::level::trace : m_standard_error_level;
    std::lock_guard<std::mutex> lock(m_areas_mutex);
    m_core->set_level(level);
    for (auto& [name, logger] : m_areas) logger->set_level(level);
}

void Logger::WriteToStandardError(spdlog::details::log_msg const& message) { m_sink->WriteToStandardError(message); }

Logger& Logger::GetInstance() {
    static Logger instance;
    return instance;
}

}  // namespace utils
