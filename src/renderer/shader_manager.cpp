/*
 * Stores up to kMaxPrograms shader programs in a fixed array with a name-to-slot map, and keeps
 * slots 0 to m_num_programs-1 filled with no gaps. Store replaces a program in place under an
 * existing name, or appends it at the next slot. DeleteProgram fills the freed slot with the last
 * entry, so the indices of other programs can change after a delete. Loading checks for room
 * before compiling.
 */
#include "renderer/shader_manager.hpp"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace renderer {

// Because the slots are dense, the next free slot is always the count; when the count has reached
// the maximum, this throws instead.
std::size_t ShaderManager::FreeSlotFor(std::string const& name) const {
    if (m_num_programs >= kMaxPrograms) {
        throw std::length_error("ShaderManager is full: it holds " + std::to_string(kMaxPrograms) +
                                " programs, delete one before adding '" + name + "'");
    }
    return m_num_programs;
}

void ShaderManager::Store(std::string const& name, std::shared_ptr<Program> program) {
    const auto existing = m_program_index.find(name);
    if (existing != m_program_index.end()) {
        // Replacing under a known name needs no room, so a full manager still accepts it.
        m_programs[existing->second] = std::move(program);
        return;
    }
    const std::size_t slot = FreeSlotFor(name);
    m_program_index.emplace(name, slot);
    m_programs[slot] = std::move(program);
    ++m_num_programs;
}

std::shared_ptr<Program> ShaderManager::LoadProgram(std::string const& name, std::string const& vertex_source,
                                                    std::string const& fragment_source) {
    // Refuse before compiling anything when the program could not be stored.
    if (m_program_index.count(name) == 0) FreeSlotFor(name);
    auto program = std::make_shared<Program>(name.c_str(), vertex_source.c_str(), fragment_source.c_str());
    Store(name, program);
    return program;
}

void ShaderManager::CacheProgram(std::shared_ptr<Program> program) {
    if (!program) {
        throw std::invalid_argument("ShaderManager cannot cache an empty program (None)");
    }
    const std::string name = program->GetName();
    Store(name, std::move(program));
}

std::shared_ptr<Program> ShaderManager::GetProgram(std::string const& name) const {
    const auto found = m_program_index.find(name);
    if (found == m_program_index.end()) return nullptr;
    return m_programs[found->second];
}

void ShaderManager::DeleteProgram(std::string const& name) {
    const auto found = m_program_index.find(name);
    if (found == m_program_index.end()) return;
    const std::size_t freed = found->second;
    // A found entry implies at least one program, so this does not wrap below zero.
    const std::size_t last = m_num_programs - 1;
    m_program_index.erase(found);
    // Keep the slots dense: the last entry moves into the freed slot.
    std::shared_ptr<Program> released = std::move(m_programs[freed]);
    if (freed != last) {
        m_programs[freed] = std::move(m_programs[last]);
        // The moved program's map entry is rewritten under its GetName(); with three programs,
        // deleting slot 0 moves slot 2 into slot 0.
        m_program_index[m_programs[freed]->GetName()] = freed;
    }
    --m_num_programs;
    // `released` goes last, after the table is consistent again.
}

std::shared_ptr<Program> ShaderManager::GetProgramByIndex(unsigned int index) const {
    if (index >= m_num_programs) {
        throw std::out_of_range("ShaderManager index " + std::to_string(index) + " is out of range: it holds " +
                                std::to_string(m_num_programs) + " programs");
    }
    return m_programs[index];
}

std::string ShaderManager::ToString() const {
    std::ostringstream out;
    out << "ShaderManager(num_programs=" << m_num_programs << ", programs=[";
    for (unsigned int slot = 0; slot < m_num_programs; ++slot) {
        if (slot != 0) out << ", ";
        out << m_programs[slot]->GetName();
    }
    out << "])";
    return out.str();
}

}  // namespace renderer
