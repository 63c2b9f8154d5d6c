/*
 * Passes each log record to the installed forwarder and writes it to the wrapped standard-error
 * sink only when no forwarder is set or the forwarder returns false. Flushing and formatting go
 * straight to the standard-error sink.
 */
#include "forwarding_sink.hpp"

#include <utility>

namespace utils {

ForwardingSink::ForwardingSink(std::shared_ptr<spdlog::sinks::sink> standard_error)
    : m_standard_error(std::move(standard_error)) {}

void ForwardingSink::log(spdlog::details::log_msg const& message) {
    // An atomic load, so another thread may install or clear the forwarder while records are
    // logged.
    const Logger::Forwarder forwarder = m_forwarder.load();
    if (forwarder != nullptr && forwarder(message)) return;
    WriteToStandardError(message);
}

void ForwardingSink::WriteToStandardError(spdlog::details::log_msg const& message) {
    if (!m_standard_error->should_log(message.level)) return;
    m_standard_error->log(message);
    // Warnings and worse are flushed at once rather than left buffered.
    if (message.level >= spdlog::level::warn) m_standard_error->flush();
}

void ForwardingSink::flush() { m_standard_error->flush(); }

void ForwardingSink::set_pattern(std::string const& pattern) { m_standard_error->set_pattern(pattern); }

void ForwardingSink::set_formatter(std::unique_ptr<spdlog::formatter> formatter) {
    m_standard_error->set_formatter(std::move(formatter));
}

}  // namespace utils
