// Query (time, samples, primitives) as a context manager, and timestamp().

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "draw_areas.hpp"
#include "renderer/gl/query.hpp"
#include "support/releasable.hpp"

namespace py = pybind11;

namespace draw {

namespace {

using renderer::eQueryKind;
using renderer::Query;

// Compares name with each kind's ToString text. The quoted, comma-separated list of known kinds is
// built during the same scan, so when nothing matches the ValueError lists every kind.
eQueryKind QueryKindFromName(std::string const& name) {
    std::string known;
    for (auto kind : renderer::AllQueryKinds()) {
        if (name == renderer::ToString(kind)) return kind;
        known += (known.empty() ? "'" : ", '") + renderer::ToString(kind) + "'";
    }
    throw py::value_error("Query kind '" + name + "' is not one of " + known);
}

}  // namespace

void BindQueries(py::module_& m) {
    // The shared_ptr holder lets __enter__ hand back the same Query that Python already holds.
    auto query_class = py::class_<Query, std::shared_ptr<Query>>(m, "Query");
    query_class
        .def(py::init([](std::string const& kind) { return std::make_shared<Query>(QueryKindFromName(kind)); }),
             py::arg("kind"))
        .def("begin", &Query::Begin)
        .def("end", &Query::End)
        .def("__enter__",
             [](std::shared_ptr<Query> const& query) {
                 // Returning the shared_ptr makes `with Query(...) as q` bind q to the very object
                 // the with statement was given, already begun.
                 query->Begin();
                 return query;
             })
        .def("__exit__",
             [](Query& query, py::object const&, py::object const&, py::object const&) {
                 // End is called only while the query is still running, so a body that calls end()
                 // itself does not end it twice. Returning None lets exceptions from the body
                 // propagate.
                 if (query.Running()) query.End();
             })
        .def_property_readonly("result", &Query::Result)
        .def_property_readonly("available", &Query::Available)
        .def_property_readonly("running", &Query::Running)
        .def_property_readonly("kind", [](Query const& query) { return renderer::ToString(query.GetKind()); })
        .def("__repr__", [](Query const& query) { return "Query('" + renderer::ToString(query.GetKind()) + "')"; });
    bindings::AddRelease(query_class);
    // timestamp is bound with no arguments of its own; renderer::Timestamp's signature decides
    // what it takes.
    m.def("timestamp", &renderer::Timestamp);
}

}  // namespace draw
