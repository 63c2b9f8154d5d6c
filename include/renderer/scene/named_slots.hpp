#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "renderer/api.hpp"

namespace renderer {

// Shared objects cached by name in a fixed table of N slots kept dense: slots
// 0 .. count-1 always hold an entry, and erasing one moves the last entry into
// the freed slot. Storing a name that is present replaces its entry. `owner`
// and `noun` name the cache in error messages ("ShaderManager", "programs").
template <typename T, std::size_t N>
class KORVANE_API NamedSlots {
public:
    static constexpr std::size_t kCapacity = N;

    NamedSlots(char const* owner, char const* noun) : m_owner(owner), m_noun(noun) {}

    // The index goes first, then the slots from the last to the first.
    ~NamedSlots() {
        m_index.clear();
        for (std::size_t slot = N; slot-- > 0;) m_slots[slot].reset();
    }

    NamedSlots(const NamedSlots&) = delete;
    NamedSlots& operator=(const NamedSlots&) = delete;

    // Throws std::length_error when `name` is new and every slot is in use.
    void RequireRoomFor(std::string const& name) const {
        if (m_count >= N && m_index.count(name) == 0) {
            throw std::length_error(std::string(m_owner) + " is full: it holds " + std::to_string(N) + " " + m_noun +
                                    "; delete one before adding '" + name + "'");
        }
    }

    void Store(std::string const& name, std::shared_ptr<T> object) {
        const auto existing = m_index.find(name);
        if (existing != m_index.end()) {
            m_slots[existing->second] = std::move(object);
            return;
        }
        RequireRoomFor(name);
        m_index.emplace(name, m_count);
        m_slots[m_count] = std::move(object);
        ++m_count;
    }

    // Empty when no entry has that name.
    std::shared_ptr<T> Find(std::string const& name) const {
        const auto found = m_index.find(name);
        return found == m_index.end() ? nullptr : m_slots[found->second];
    }

    // Does nothing when no entry has that name.
    void Erase(std::string const& name) {
        const auto found = m_index.find(name);
        if (found == m_index.end()) return;
        const std::size_t freed = found->second;
        const std::size_t last = m_count - 1;
        m_index.erase(found);
        // Released only once the table is consistent again.
        std::shared_ptr<T> released = std::move(m_slots[freed]);
        if (freed != last) {
            for (auto& entry : m_index) {
                if (entry.second == last) {
                    entry.second = freed;
                    break;
                }
            }
            m_slots[freed] = std::move(m_slots[last]);
        }
        --m_count;
    }

    // Throws std::out_of_range for an index at or beyond the count.
    std::shared_ptr<T> At(unsigned int index) const {
        if (index >= m_count) {
            throw std::out_of_range(std::string(m_owner) + " index " + std::to_string(index) +
                                    " is out of range: it holds " + std::to_string(m_count) + " " + m_noun);
        }
        return m_slots[index];
    }

    unsigned int Count() const { return m_count; }

private:
    std::array<std::shared_ptr<T>, N> m_slots{};
    unsigned int m_count = 0;
    std::unordered_map<std::string, std::size_t> m_index;
    char const* m_owner;
    char const* m_noun;
};

}  // namespace renderer
