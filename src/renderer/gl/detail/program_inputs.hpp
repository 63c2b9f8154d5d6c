#pragma once

// A linked program's active vertex inputs, read from GL by the program's
// name: what a vertex array that follows the bound program resolves its
// named inputs against at a draw, where only GL_CURRENT_PROGRAM is known.
// And the record of deleted program names, so that a cache keyed by a
// program's name notices when the name was deleted (and may come back for
// another program).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gl/detail/gl_loader.hpp"
#include "renderer/gl/program.hpp"

namespace renderer {

// Looks up one input by name (location -1 for none) of the program `label`
// names in messages ("Program 'lit'").
struct InputLookup {
    std::string label;
    std::function<Program::ActiveAttribute(std::string const&)> find;
};

inline InputLookup LookupOf(Program const& program) {
    return {program.GetLabel(), [&program](std::string const& name) { return program.FindActiveAttribute(name); }};
}

struct ProgramInput {
    std::string name;  // as declared ("a_weights" for an array input)
    Program::ActiveAttribute attribute;
};

// The active inputs of program `name`, built-ins (gl_VertexID, ...) left out.
std::vector<ProgramInput> ReadProgramInputs(GLuint name);

// The label messages use for a program known only by its name.
std::string BoundProgramLabel(GLuint name);

// Counts program deletions: in all, and per name (names that share a slot
// count together, so a name may read as deleted when another one was).
void NoteProgramDeleted(GLuint name) noexcept;
std::uint64_t ProgramDeletions() noexcept;
std::uint64_t ProgramDeletionsOf(GLuint name) noexcept;

}  // namespace renderer
