#pragma once

#include <memory>

#include <spdlog/spdlog.h>

namespace utils {

// Process-wide logging. `core_logger()` writes to standard error; its level
// comes from the RENDERER_LOG_LEVEL environment variable (trace, debug, info,
// warn or warning, error, critical or off, in any case; default info). Any
// other value keeps info and logs one warning.
class Logger {
public:
    static Logger& GetInstance();

    std::shared_ptr<spdlog::logger>& core_logger() { return m_core; }

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger();

    std::shared_ptr<spdlog::logger> m_core;
};

}  // namespace utils
