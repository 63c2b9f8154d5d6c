#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "renderer/api.hpp"
#include "renderer/gl/program.hpp"
#include "renderer/scene/named_slots.hpp"

namespace renderer {

// A cache of programs by name, in a fixed table of 128 slots kept dense:
// slots 0 .. count-1 always hold a program (deleting moves the last entry
// into the freed slot). Loading or caching a name that is already present
// replaces its entry; a new name when all slots are used throws
// std::length_error and changes nothing.
class KORVANE_API ShaderManager {
public:
    static constexpr std::size_t kMaxPrograms = 128;

    ShaderManager() = default;

    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    // Builds Program(name, vertex_source, fragment_source) and caches it under `name`.
    std::shared_ptr<Program> LoadProgram(std::string const& name, std::string const& vertex_source,
                                         std::string const& fragment_source);
    // Caches under the program's own name; an empty reference throws std::invalid_argument.
    void CacheProgram(std::shared_ptr<Program> program);
    // Empty when no program has that name.
    std::shared_ptr<Program> GetProgram(std::string const& name) const;
    // Does nothing when no program has that name.
    void DeleteProgram(std::string const& name);
    // Throws std::out_of_range for an index at or beyond the count.
    std::shared_ptr<Program> GetProgramByIndex(unsigned int index) const;

    unsigned int GetNumPrograms() const { return m_programs.Count(); }

    std::string ToString() const;

private:
    NamedSlots<Program, kMaxPrograms> m_programs{"ShaderManager", "programs"};
};

}  // namespace renderer
