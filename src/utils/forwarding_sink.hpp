#pragma once

#include <atomic>
#include <memory>

#include <spdlog/sinks/sink.h>

#include "utils/logger.hpp"

namespace utils {

// The logger's one sink: each record is offered to the forwarder first (the
// Python bindings install one), and written to standard error, at the level
// RENDERER_LOG_LEVEL gives, unless the forwarder took it.
class ForwardingSink final : public spdlog::sinks::sink {
public:
    explicit ForwardingSink(std::shared_ptr<spdlog::sinks::sink> standard_error);

    void log(spdlog::details::log_msg const& message) override;
    void flush() override;
    void set_pattern(std::string const& pattern) override;
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override;

    void SetForwarder(Logger::Forwarder forwarder) { m_forwarder.store(forwarder); }
    // Writes on standard error when RENDERER_LOG_LEVEL admits the record.
    void WriteToStandardError(spdlog::details::log_msg const& message);

private:
    std::shared_ptr<spdlog::sinks::sink> m_standard_error;
    std::atomic<Logger::Forwarder> m_forwarder{nullptr};
};

}  // namespace utils
