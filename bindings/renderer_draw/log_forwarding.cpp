// The library's log records to Python's logging and warnings.
//
// Records go to logging.getLogger("renderer_bindings") (the core logger) or
// its child per area ("renderer_bindings.gl", ".platform", ".fallback") once
// the script has configured that logger or a parent up to
// "renderer_bindings" (a level, a handler, or disabled it); until then they
// go to standard error exactly as before. Records of the "fallback" area are
// also warnings.warn(..., renderer_draw.errors.FallbackWarning).
//
// Python code never runs inside the logging call: a record may be logged
// under the library's own locks or on a thread without the interpreter lock,
// and a handler that released the lock there could deadlock with a thread
// waiting for those locks. So records are queued and handed to Python by a
// pending call (Py_AddPendingCall), which the main thread runs at its next
// safe point (right after the current call returns); the decision "is the
// logger configured" is made on the spot only by a thread that holds the
// interpreter lock, by reading attributes (no Python code runs). At exit
// (atexit, then finalization) the queue is emptied and later records go to
// standard error.

#include <pybind11/gil_safe_call_once.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "draw_areas.hpp"
#include "renderer_bindings/python_handler.hpp"
#include "utils/logger.hpp"

namespace py = pybind11;

namespace draw {

namespace {

constexpr char kRootLogger[] = "renderer_bindings";
constexpr char kFallbackArea[] = "fallback";

struct Record {
    spdlog::level::level_enum level;
    std::string area;
    std::string text;
    spdlog::log_clock::time_point time;
};

std::mutex g_queue_mutex;
std::vector<Record> g_queue;
bool g_drain_scheduled = false;
std::atomic<bool> g_stopped{false};

// The Python loggers, by spdlog logger name, made when the forwarder is
// installed: looking one up later (logging.getLogger) would take logging's
// lock inside the logging call.
struct PythonSide {
    py::object logging;
    py::dict loggers;  // area -> logging.Logger
};

PythonSide& Python() {
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<PythonSide> storage;
    return storage
        .call_once_and_store_result([] {
            PythonSide side{py::module_::import("logging"), py::dict()};
            for (char const* area : {"core", "gl", "platform", "image", kFallbackArea}) {
                const std::string name =
                    std::string(area) == "core" ? kRootLogger : std::string(kRootLogger) + "." + area;
                side.loggers[area] = side.logging.attr("getLogger")(name);
            }
            return side;
        })
        .get_stored();
}

std::string PythonName(std::string const& area) {
    return area == "core" ? std::string(kRootLogger) : std::string(kRootLogger) + "." + area;
}

py::object Attribute(py::handle object, char const* name) {
    py::object value = py::reinterpret_steal<py::object>(PyObject_GetAttrString(object.ptr(), name));
    if (!value) PyErr_Clear();
    return value;
}

// Reads attributes only: no Python code runs, the interpreter lock is kept.
bool Configured(py::handle logger) {
    py::object current = py::reinterpret_borrow<py::object>(logger);
    while (current && !current.is_none()) {
        const py::object level = Attribute(current, "level");
        const py::object handlers = Attribute(current, "handlers");
        const py::object disabled = Attribute(current, "disabled");
        const py::object name = Attribute(current, "name");
        if (!level || !handlers || !disabled || !name) return false;
        if (PyObject_IsTrue(disabled.ptr()) == 1) return true;
        if (PyLong_Check(level.ptr()) && PyLong_AsLong(level.ptr()) != 0) return true;
        if (PyList_Check(handlers.ptr()) && PyList_GET_SIZE(handlers.ptr()) > 0) return true;
        if (PyUnicode_Check(name.ptr()) && PyUnicode_CompareWithASCIIString(name.ptr(), kRootLogger) == 0) break;
        current = Attribute(current, "parent");
    }
    return false;
}

int PythonLevel(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
            return 5;
        case spdlog::level::debug:
            return 10;
        case spdlog::level::info:
            return 20;
        case spdlog::level::warn:
            return 30;
        case spdlog::level::err:
            return 40;
        default:
            return 50;
    }
}

void WriteToStandardError(Record const& record) {
    const spdlog::details::log_msg message(record.time, spdlog::source_loc{}, record.area, record.level, record.text);
    utils::Logger::GetInstance().WriteToStandardError(message);
}

// With the interpreter lock, at a safe point: every queued record to its
// Python logger (or standard error), fallbacks also as warnings. A warning
// turned into an error is raised after every record has been handled.
int Drain(void*) {
    std::vector<Record> records;
    {
        std::lock_guard<std::mutex> lock(g_queue_mutex);
        records.swap(g_queue);
        g_drain_scheduled = false;
    }
    std::optional<py::error_already_set> first_error;
    for (auto const& record : records) {
        try {
            py::object logger = Python().loggers.attr("get")(record.area);
            if (logger.is_none()) logger = Python().logging.attr("getLogger")(PythonName(record.area));
            if (Configured(logger)) {
                logger.attr("log")(PythonLevel(record.level), record.text);
            } else {
                WriteToStandardError(record);
            }
            if (record.area == kFallbackArea && record.level >= spdlog::level::warn && !first_error) {
                const py::object category = py::module_::import("renderer_draw.errors").attr("FallbackWarning");
                if (PyErr_WarnEx(category.ptr(), record.text.c_str(), 1) != 0) throw py::error_already_set();
            }
        } catch (py::error_already_set& error) {
            if (!first_error) first_error = std::move(error);
        }
    }
    if (!first_error) return 0;
    first_error->restore();  // raised where the main thread is, after this call
    return -1;
}

// Any thread, possibly under the library's locks or without the interpreter lock.
bool Forward(spdlog::details::log_msg const& message) {
    if (g_stopped.load() || !bindings::InterpreterUsable()) return false;
    const std::string area(message.logger_name.data(), message.logger_name.size());
    if (area != kFallbackArea && PyGILState_Check() == 1) {
        py::handle logger = PyDict_GetItemString(Python().loggers.ptr(), area.c_str());
        if (logger && !Configured(logger)) return false;
    }
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(g_queue_mutex);
        g_queue.push_back(
            {message.level, area, std::string(message.payload.data(), message.payload.size()), message.time});
        schedule = !g_drain_scheduled;
        g_drain_scheduled = true;
    }
    if (schedule && Py_AddPendingCall(&Drain, nullptr) != 0) {
        std::vector<Record> records;
        {
            std::lock_guard<std::mutex> lock(g_queue_mutex);
            records.swap(g_queue);
            g_drain_scheduled = false;
        }
        for (auto const& record : records) WriteToStandardError(record);
    }
    return true;
}

}  // namespace

void BindLogForwarding(py::module_& m) {
    Python();
    m.def("_flush_log", [] {
        g_stopped.store(true);
        if (Drain(nullptr) != 0) throw py::error_already_set();
    });
    py::module_::import("atexit").attr("register")(m.attr("_flush_log"));
    utils::Logger::GetInstance().SetForwarder(&Forward);
}

}  // namespace draw
