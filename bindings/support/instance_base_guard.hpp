#pragma once

// Every extension calls GuardInstanceBase() first thing when it loads, before
// it registers a class.
//
// pybind11's common base type throws a C++ exception out of its tp_new when
// asked for an instance that belongs to no bound class, which aborts the
// process; pickle protocols 0 and 1 ask for exactly that (copyreg calls the
// base with the object). The guard makes such a request raise TypeError.
//
// The base is shared by all extensions (pybind11's internals), and a class
// inherits the base's tp_new when it is made: so the guard is installed once
// per process, by whichever extension loads first, and every class of every
// extension is made after it. Installing it a second time would give the base
// a tp_new the earlier classes no longer inherit, and CPython then refuses
// their __new__ ("... is not safe").

namespace pybind_support {

void GuardInstanceBase();

}  // namespace pybind_support
