/*
 * Keeps shader programs by name in a store that this manager only forwards to. Loading compiles a
 * program from vertex and fragment source and stores it, caching stores an existing program under
 * its own name, and lookups go by name or by index.
 */
#include "renderer/scene/shader_manager.hpp"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace renderer {

std::shared_ptr<Program> ShaderManager::LoadProgram(std::string const& name, std::string const& vertex_source,
                                                    std::string const& fragment_source) {
    // Refuse before compiling anything when the program could not be stored.
    m_programs.RequireRoomFor(name);
    auto program = std::make_shared<Program>(name.c_str(), vertex_source.c_str(), fragment_source.c_str());
    m_programs.Store(name, program);
    return program;
}

void ShaderManager::CacheProgram(std::shared_ptr<Program> program) {
    if (!program) {
        throw std::invalid_argument("ShaderManager cannot cache an empty program (None)");
    }
    // The program supplies its own name; there is no separate key argument.
    const std::string name = program->GetName();
    m_programs.Store(name, std::move(program));
}

std::shared_ptr<Program> ShaderManager::GetProgram(std::string const& name) const { return m_programs.Find(name); }

void ShaderManager::DeleteProgram(std::string const& name) { m_programs.Erase(name); }

std::shared_ptr<Program> ShaderManager::GetProgramByIndex(unsigned int index) const { return m_programs.At(index); }

std::string ShaderManager::ToString() const {
    std::ostringstream out;
    out << "ShaderManager(num_programs=" << m_programs.Count() << ", programs=[";
    // Walks slots 0 to Count()-1 by index and prints each program's name, giving text like
    // ShaderManager(num_programs=2, programs=[a, b]).
    for (unsigned int slot = 0; slot < m_programs.Count(); ++slot) {
        if (slot != 0) out << ", ";
        out << m_programs.At(slot)->GetName();
    }
    out << "])";
    return out.str();
}

}  // namespace renderer
