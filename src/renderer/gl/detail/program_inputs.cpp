#include "gl/detail/program_inputs.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>

namespace renderer {

namespace {

// Per name modulo the table's size: program names are small and handed out
// in order, and a name that shares a slot with a deleted one only counts as
// deleted too (its cached layout is resolved again).
constexpr std::size_t kSlots = 4096;
std::atomic<std::uint64_t> g_deletions{0};
std::array<std::atomic<std::uint64_t>, kSlots> g_deletions_by_name{};

}  // namespace

std::vector<ProgramInput> ReadProgramInputs(GLuint name) {
    GLint count = 0, longest = 0;
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    std::string text(static_cast<std::size_t>(std::max(longest, 1)), '\0');
    std::vector<ProgramInput> inputs;
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(name, static_cast<GLuint>(i), longest, &length, &size, &type, text.data());
        std::string_view reported(text.data(), static_cast<std::size_t>(length));
        if (reported.substr(0, 3) == "gl_") continue;
        // An array input is reported as "name[0]".
        if (reported.size() > 3 && reported.substr(reported.size() - 3) == "[0]") {
            reported.remove_suffix(3);
        }
        ProgramInput input;
        input.name = std::string(reported);
        input.attribute.location = glGetAttribLocation(name, input.name.c_str());
        input.attribute.type = type;
        input.attribute.array_size = size;
        if (input.attribute.location >= 0) inputs.push_back(std::move(input));
    }
    return inputs;
}

std::string BoundProgramLabel(GLuint name) { return "the bound program (opengl_id " + std::to_string(name) + ")"; }

void NoteProgramDeleted(GLuint name) noexcept {
    g_deletions_by_name[name % kSlots].fetch_add(1, std::memory_order_relaxed);
    g_deletions.fetch_add(1, std::memory_order_release);
}

std::uint64_t ProgramDeletions() noexcept { return g_deletions.load(std::memory_order_acquire); }

std::uint64_t ProgramDeletionsOf(GLuint name) noexcept {
    return g_deletions_by_name[name % kSlots].load(std::memory_order_relaxed);
}

}  // namespace renderer
