// renderer_draw's exceptions: everything its functions throw reaches Python as
// a class of renderer_draw.errors, each both RendererError and the built-in
// pybind11 would have raised (same message). The translator is local to this
// extension, so renderer_bindings' functions keep their built-in exceptions.

#include <pybind11/gil_safe_call_once.h>
#include <pybind11/pybind11.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "draw_areas.hpp"

namespace py = pybind11;

namespace draw {

namespace {

py::object ErrorClass(char const* name) {
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<py::object> errors;
    auto const& module =
        errors.call_once_and_store_result([] { return py::module_::import("renderer_draw.errors"); }).get_stored();
    return module.attr(name);
}

void Raise(char const* name, char const* message) { PyErr_SetString(ErrorClass(name).ptr(), message); }

// pybind11's cast failures name C++ types ("Unable to cast Python instance of
// type <class 'str'> to C++ type '?'"); users get the Python type they passed.
std::string CastMessage(std::string const& text) {
    const std::string marker = "of type ";
    const auto start = text.find(marker);
    const auto end = text.find(" to C++", start);
    if (start == std::string::npos || end == std::string::npos) {
        return "an argument has a type this call cannot take (see help() for what it takes)";
    }
    return "an argument of type " + text.substr(start + marker.size(), end - start - marker.size()) +
           " is not one this call can take (see help() for what it takes)";
}

void Translate(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (py::error_already_set const&) {
        throw;  // a Python exception already: raised as it is
    } catch (py::value_error const& error) {
        Raise("ValueError", error.what());
    } catch (py::type_error const& error) {
        Raise("TypeError", error.what());
    } catch (py::index_error const& error) {
        Raise("IndexError", error.what());
    } catch (py::key_error const& error) {
        Raise("KeyError", error.what());
    } catch (py::cast_error const& error) {
        Raise("TypeError", CastMessage(error.what()).c_str());
    } catch (std::invalid_argument const& error) {
        Raise("ValueError", error.what());
    } catch (std::domain_error const& error) {
        Raise("ValueError", error.what());
    } catch (std::length_error const& error) {
        Raise("ValueError", error.what());
    } catch (std::out_of_range const& error) {
        Raise("IndexError", error.what());
    } catch (std::range_error const& error) {
        Raise("ValueError", error.what());
    } catch (std::overflow_error const& error) {
        Raise("OverflowError", error.what());
    } catch (std::bad_alloc const& error) {
        Raise("MemoryError", error.what());
    } catch (py::builtin_exception const&) {
        throw;  // StopIteration and the other protocol exceptions stay what Python expects
    } catch (std::exception const& error) {
        Raise("RuntimeError", error.what());
    }
}

}  // namespace

void BindErrors(py::module_&) { py::register_local_exception_translator(&Translate); }

}  // namespace draw
