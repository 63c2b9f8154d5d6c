/*
 * Keeps, per context and program name, the sampler uniforms a program declares. At a draw it
 * checks that each depth texture a sampler reads has comparison on exactly when the sampler is a
 * shadow sampler, and throws std::invalid_argument otherwise. Register and Unregister change the
 * map under g_mutex. Two atomics let Check return without locking while no registered program has
 * a shadow sampler and NoteDepthComparison was never called. Check copies the entry's pointer out
 * under the lock and queries GL with the lock released.
 */
#include "gl/detail/sampler_use.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "gl/detail/gl_loader.hpp"

namespace renderer::sampler_use {

namespace {

// has_shadow is true when any of the samplers is a shadow sampler. Entries are shared as const, so
// Check can keep using one after the lock is dropped.
struct Entry {
    std::string label;
    std::vector<SamplerUse> samplers;
    bool has_shadow = false;
};

using Key = std::pair<GLContext const*, unsigned int>;

std::mutex g_mutex;
std::map<Key, std::shared_ptr<Entry const>> g_programs;  // guarded by g_mutex
// Counts registered entries with has_shadow, kept in step with g_programs by Register and Erase.
std::atomic<int> g_shadow_programs{0};
// Set once and never cleared; from then on, the plain samplers of every registered program are
// checked too.
std::atomic<bool> g_comparison_used{false};

GLenum BindingQuery(GLenum target) {
    switch (target) {
        case GL_TEXTURE_1D:
            return GL_TEXTURE_BINDING_1D;
        case GL_TEXTURE_2D:
            return GL_TEXTURE_BINDING_2D;
        case GL_TEXTURE_3D:
            return GL_TEXTURE_BINDING_3D;
        case GL_TEXTURE_CUBE_MAP:
            return GL_TEXTURE_BINDING_CUBE_MAP;
        case GL_TEXTURE_1D_ARRAY:
            return GL_TEXTURE_BINDING_1D_ARRAY;
        case GL_TEXTURE_2D_ARRAY:
            return GL_TEXTURE_BINDING_2D_ARRAY;
        case GL_TEXTURE_CUBE_MAP_ARRAY:
            return GL_TEXTURE_BINDING_CUBE_MAP_ARRAY;
        case GL_TEXTURE_RECTANGLE:
            return GL_TEXTURE_BINDING_RECTANGLE;
        default:
            return 0;  // multisample and buffer textures have no comparison
    }
}

struct Bound {
    GLint texture = 0;
    bool depth = false;
    bool comparison = false;
};

// What unit `unit` holds for `target`: the texture, whether it holds depth,
// and whether it is compared (a sampler object on the unit decides that).
// The active unit is put back.
Bound BoundOnUnit(GLint unit, GLenum target, GLenum query) {
    Bound bound;
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The binding, level and parameter queries below all read the active unit, so the unit must be
    // selected first.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glGetIntegerv(query, &bound.texture);
    if (bound.texture != 0) {
        GLint depth_bits = 0;
        // Level parameters of a cube map are read from its +X face.
        const GLenum level_target = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        glGetTexLevelParameteriv(level_target, 0, GL_TEXTURE_DEPTH_SIZE, &depth_bits);
        bound.depth = depth_bits > 0;
        GLint sampler = 0, mode = GL_NONE;
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        // A sampler object bound to the unit overrides the texture's own compare mode, so its
        // setting is the one sampling uses.
        if (sampler != 0) {
            glGetSamplerParameteriv(static_cast<GLuint>(sampler), GL_TEXTURE_COMPARE_MODE, &mode);
        } else {
            glGetTexParameteriv(target, GL_TEXTURE_COMPARE_MODE, &mode);
        }
        bound.comparison = mode == GL_COMPARE_REF_TO_TEXTURE;
    }
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

void CheckOne(char const* what, std::string const& label, GLuint program, SamplerUse const& use, GLint max_units) {
    const GLenum query = BindingQuery(use.target);
    if (query == 0) return;
    GLint unit = 0;
    glGetUniformiv(program, use.location, &unit);
    if (unit < 0 || unit >= max_units) return;  // GL refuses the draw itself
    const Bound bound = BoundOnUnit(unit, use.target, query);
    // Nothing to report for an empty unit, a texture without depth bits, or a comparison setting
    // that matches the sampler kind.
    if (bound.texture == 0 || !bound.depth || bound.comparison == use.shadow) return;
    const std::string texture =
        "the depth texture " + std::to_string(bound.texture) + " on unit " + std::to_string(unit);
    const std::string uniform = "uniform '" + use.name + "' (" + use.glsl + ") of " + label;
    if (use.shadow) {
        throw std::invalid_argument(std::string(what) + ": " + uniform + " samples " + texture +
                                    " with depth comparison off, which gives undefined values: turn comparison on "
                                    "(a texture's compare = 'lequal'), or read it through a plain sampler");
    }
    throw std::invalid_argument(std::string(what) + ": " + uniform + " samples " + texture +
                                " with depth comparison on, which gives undefined values: turn comparison off "
                                "(compare = None), or read it through a shadow sampler");
}

// Callers hold g_mutex. The shadow count drops together with the entry, so Check's lock-free early
// return stays accurate.
void Erase(std::map<Key, std::shared_ptr<Entry const>>::iterator found) {
    if (found->second->has_shadow) g_shadow_programs.fetch_sub(1, std::memory_order_relaxed);
    g_programs.erase(found);
}

}  // namespace

Registration Register(GLContext const* context, unsigned int program, std::string const& label,
                      std::vector<SamplerUse> samplers) {
    // A program without samplers gets no entry and a null registration, which Unregister ignores.
    if (samplers.empty()) return nullptr;
    auto entry = std::make_shared<Entry>(Entry{label, std::move(samplers), false});
    for (auto const& use : entry->samplers) entry->has_shadow = entry->has_shadow || use.shadow;
    std::lock_guard<std::mutex> lock(g_mutex);
    // An earlier entry under the same key is erased first, so the shadow count counts each key
    // once.
    const auto stale = g_programs.find({context, program});
    if (stale != g_programs.end()) Erase(stale);
    if (entry->has_shadow) g_shadow_programs.fetch_add(1, std::memory_order_relaxed);
    g_programs.emplace(Key{context, program}, entry);
    return entry;
}

void Unregister(GLContext const* context, unsigned int program, Registration const& registration) noexcept {
    if (!registration) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = g_programs.find({context, program});
    // Only the registration that is still current is removed. If the key was registered again
    // since, the newer entry stays.
    if (found == g_programs.end() || found->second != registration) return;
    Erase(found);
}

void NoteDepthComparison() noexcept { g_comparison_used.store(true, std::memory_order_relaxed); }

void Check(char const* what, GLContext const& context, unsigned int program) {
    const bool comparison_used = g_comparison_used.load(std::memory_order_relaxed);
    // Lock-free early return: with no registered shadow sampler and NoteDepthComparison never
    // called, there is no mismatch to look for.
    if (g_shadow_programs.load(std::memory_order_relaxed) == 0 && !comparison_used) return;
    std::shared_ptr<Entry const> entry;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const auto found = g_programs.find({&context, program});
        // While comparison was never noted, only shadow samplers can mismatch, so a program
        // without one is skipped.
        if (found == g_programs.end() || (!found->second->has_shadow && !comparison_used)) return;
        entry = found->second;
    }
    GLint max_units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &max_units);
    for (auto const& use : entry->samplers) {
        if (use.shadow || comparison_used) CheckOne(what, entry->label, program, use, max_units);
    }
}

}  // namespace renderer::sampler_use
