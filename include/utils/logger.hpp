#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/spdlog.h>

namespace utils {

class ForwardingSink;

// Process-wide logging. `core_logger()` writes to standard error; its level
// comes from the RENDERER_LOG_LEVEL environment variable (trace, debug, info,
// warn or warning, error, critical or off, in any case; default info). Any
// other value keeps info and logs one warning.
//
// The library's areas log through loggers of their own (`area_logger`), with
// the same output: the name tells a forwarder where a record comes from.
// "fallback" is the area of the library's choices of another way than the one
// asked for (a headless context where no window could be made).
//
// A forwarder (the Python bindings install one) is offered every record
// first; what it does not take goes to standard error as above. Once one is
// installed the loggers pass every level to it, and RENDERER_LOG_LEVEL
// filters what reaches standard error.
class Logger {
public:
    // Returns true when it took the record. Called on any thread that logs.
    using Forwarder = bool (*)(spdlog::details::log_msg const& message);

    static Logger& GetInstance();

    std::shared_ptr<spdlog::logger>& core_logger() { return m_core; }
    // The logger of `area` (made on first use; the name is the area's).
    std::shared_ptr<spdlog::logger> area_logger(std::string const& area);
    std::shared_ptr<spdlog::logger> fallback_logger() { return area_logger("fallback"); }

    void SetForwarder(Forwarder forwarder);
    // Writes a record on standard error as the logger does (for records a
    // forwarder took and then handed back).
    void WriteToStandardError(spdlog::details::log_msg const& message);

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger();

    std::shared_ptr<ForwardingSink> m_sink;
    std::shared_ptr<spdlog::logger> m_core;
    spdlog::level::level_enum m_standard_error_level = spdlog::level::info;
    std::mutex m_areas_mutex;
    std::map<std::string, std::shared_ptr<spdlog::logger>> m_areas;
};

}  // namespace utils
