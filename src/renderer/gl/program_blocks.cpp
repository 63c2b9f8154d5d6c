/*
 * Inspects the uniform and shader-storage blocks of a linked Program through GL introspection.
 * DescribeBlock finds a block by name, searching uniform blocks first and storage blocks only on
 * 4.3 contexts that loaded the entry point. It fills a BlockLayout with the block's size, binding
 * and members sorted by offset, each member's GL type turned into a scalar letter with rows and
 * columns. BindBlock checks a binding against the context's limit, assigns it and raises a
 * process-wide flag. Once that flag is set and a context is current, CheckBoundBlocksIfUsed walks
 * every active block of the current program and throws when its binding holds no buffer or too
 * short a range.
 */
#include "renderer/gl/program_blocks.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "gl/detail/block_use.hpp"
#include "gl/detail/gl_feature.hpp"
#include "gl/detail/gl_loader.hpp"
#include "gl/detail/gl_scoped_binding.hpp"

namespace renderer {

namespace {

// Raised by NoteBlocksInUse and never lowered in this file; relaxed ordering suffices because the
// flag only gates an extra check and guards no data.
std::atomic<bool> g_blocks_in_use{false};

// scalar is one of 'f', 'd', 'i', 'u' or 'b'; rows is a vector's component count or a matrix's row
// count, and columns is 1 for anything that is not a matrix. GL names matrices columns by rows, so
// GL_FLOAT_MAT2x3 maps to {'f', 3, 2}.
struct TypeShape {
    char scalar;
    int rows;
    int columns;
};

// GL's type of a block member as scalar, components and columns.
TypeShape ShapeOf(GLenum type) {
    switch (type) {
        case GL_FLOAT:
            return {'f', 1, 1};
        case GL_FLOAT_VEC2:
            return {'f', 2, 1};
        case GL_FLOAT_VEC3:
            return {'f', 3, 1};
        case GL_FLOAT_VEC4:
            return {'f', 4, 1};
        case GL_DOUBLE:
            return {'d', 1, 1};
        case GL_DOUBLE_VEC2:
            return {'d', 2, 1};
        case GL_DOUBLE_VEC3:
            return {'d', 3, 1};
        case GL_DOUBLE_VEC4:
            return {'d', 4, 1};
        case GL_INT:
            return {'i', 1, 1};
        case GL_INT_VEC2:
            return {'i', 2, 1};
        case GL_INT_VEC3:
            return {'i', 3, 1};
        case GL_INT_VEC4:
            return {'i', 4, 1};
        case GL_UNSIGNED_INT:
            return {'u', 1, 1};
        case GL_UNSIGNED_INT_VEC2:
            return {'u', 2, 1};
        case GL_UNSIGNED_INT_VEC3:
            return {'u', 3, 1};
        case GL_UNSIGNED_INT_VEC4:
            return {'u', 4, 1};
        case GL_BOOL:
            return {'b', 1, 1};
        case GL_BOOL_VEC2:
            return {'b', 2, 1};
        case GL_BOOL_VEC3:
            return {'b', 3, 1};
        case GL_BOOL_VEC4:
            return {'b', 4, 1};
        case GL_FLOAT_MAT2:
            return {'f', 2, 2};
        case GL_FLOAT_MAT3:
            return {'f', 3, 3};
        case GL_FLOAT_MAT4:
            return {'f', 4, 4};
        case GL_FLOAT_MAT2x3:
            return {'f', 3, 2};
        case GL_FLOAT_MAT2x4:
            return {'f', 4, 2};
        case GL_FLOAT_MAT3x2:
            return {'f', 2, 3};
        case GL_FLOAT_MAT3x4:
            return {'f', 4, 3};
        case GL_FLOAT_MAT4x2:
            return {'f', 2, 4};
        case GL_FLOAT_MAT4x3:
            return {'f', 3, 4};
        case GL_DOUBLE_MAT2:
            return {'d', 2, 2};
        case GL_DOUBLE_MAT3:
            return {'d', 3, 3};
        case GL_DOUBLE_MAT4:
            return {'d', 4, 4};
        default:
            break;
    }
    // Any type outside the table, such as an int matrix, aborts the whole description, so
    // DescribeBlock throws rather than returning a partial layout.
    throw std::invalid_argument("a block member has a GL type (0x" + std::to_string(type) +
                                ") no NumPy field describes");
}

// Strips a leading "<block>." and a trailing "[0]": with block "Lights", "Lights.color[0]" becomes
// "color". Only the suffix is tested, so "a[0].b" is left as is, and the size check keeps a name
// that is exactly "[0]".
std::string MemberName(std::string name, std::string const& block) {
    if (name.compare(0, block.size() + 1, block + ".") == 0) name.erase(0, block.size() + 1);
    constexpr char kFirst[] = "[0]";
    if (name.size() > 3 && name.compare(name.size() - 3, 3, kFirst) == 0) name.resize(name.size() - 3);
    return name;
}

// Storage-block queries need GL 4.3 and a loaded glGetProgramResourceIndex; a program without a
// context counts as not offering them.
bool OffersStorage(Program const& program) {
    auto context = program.Context();
    return context && context->Capabilities().Offers(4, 3) && glad_glGetProgramResourceIndex != nullptr;
}

// RequireUsable runs first, so a program whose context is gone fails there before IsLinked is
// asked; `what` names the caller in the message.
void RequireLinked(Program const& program, char const* what) {
    program.RequireUsable();
    if (!program.IsLinked()) {
        throw std::runtime_error(std::string(what) + ": " + program.GetLabel() + " did not link");
    }
}

std::vector<std::string> BlockNames(GLuint program, bool storage) {
    std::vector<std::string> names;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    // Names longer than 255 characters come back truncated; `length` counts the written characters
    // without the terminator, so each string ends there.
    char text[256];
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        glGetActiveUniformBlockName(program, static_cast<GLuint>(i), sizeof text, &length, text);
        names.emplace_back(text, static_cast<std::size_t>(length));
    }
    if (storage) {
        glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i) {
            GLsizei length = 0;
            glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), sizeof text, &length,
                                     text);
            names.emplace_back(text, static_cast<std::size_t>(length));
        }
    }
    return names;
}

struct FoundBlock {
    eBlockKind kind;
    GLuint index;
};

// Uniform blocks are searched first, so a storage block that shares a name with a uniform block is
// never found. On failure the message lists every active block, e.g. "(it has 'Camera',
// 'Lights')", or "(it has none)".
FoundBlock FindBlock(Program const& program, std::string const& name, char const* what) {
    const GLuint id = program.GetOpenGLId();
    const GLuint uniform = glGetUniformBlockIndex(id, name.c_str());
    if (uniform != GL_INVALID_INDEX) return {eBlockKind::UNIFORM, uniform};
    const bool storage = OffersStorage(program);
    if (storage) {
        const GLuint index = glGetProgramResourceIndex(id, GL_SHADER_STORAGE_BLOCK, name.c_str());
        if (index != GL_INVALID_INDEX) return {eBlockKind::STORAGE, index};
    }
    std::string known;
    for (auto const& block : BlockNames(id, storage)) known += (known.empty() ? "'" : ", '") + block + "'";
    throw std::invalid_argument(std::string(what) + ": " + program.GetLabel() + " has no active " +
                                (storage ? "uniform or storage" : "uniform") + " block '" + name + "' (it has " +
                                (known.empty() ? "none" : known) + ")");
}

std::string UniformName(GLuint program, GLuint index) {
    char text[512];
    GLsizei length = 0;
    glGetActiveUniformName(program, index, sizeof text, &length, text);
    return std::string(text, static_cast<std::size_t>(length));
}

// Block size and binding come from block queries; member properties then come in one batched
// glGetActiveUniformsiv call per property, so all six vectors share the index order of `members`.
void DescribeUniformBlock(GLuint program, GLuint block, BlockLayout& layout) {
    GLint value = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &value);
    layout.size = value;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_BINDING, &value);
    layout.binding = static_cast<unsigned int>(value);
    GLint count = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &count);
    // std::max turns a negative count into zero so the vector size cannot wrap.
    std::vector<GLint> indices(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0) glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices.data());
    // The indices arrive as GLint but glGetActiveUniformsiv takes GLuint, hence the converted
    // copy.
    const std::vector<GLuint> members(indices.begin(), indices.end());
    // With no members the call is skipped and an empty vector comes back, so the loop below does
    // nothing.
    const auto property = [&](GLenum name) {
        std::vector<GLint> values(members.size());
        if (!members.empty()) {
            glGetActiveUniformsiv(program, static_cast<GLsizei>(members.size()), members.data(), name, values.data());
        }
        return values;
    };
    const auto offsets = property(GL_UNIFORM_OFFSET), types = property(GL_UNIFORM_TYPE),
               sizes = property(GL_UNIFORM_SIZE), array_strides = property(GL_UNIFORM_ARRAY_STRIDE),
               matrix_strides = property(GL_UNIFORM_MATRIX_STRIDE), row_major = property(GL_UNIFORM_IS_ROW_MAJOR);
    for (std::size_t i = 0; i < members.size(); ++i) {
        // ShapeOf throws here for a member type it has no entry for.
        const TypeShape shape = ShapeOf(static_cast<GLenum>(types[i]));
        layout.members.push_back({MemberName(UniformName(program, members[i]), layout.name), shape.scalar, shape.rows,
                                  shape.columns, offsets[i], sizes[i], array_strides[i], matrix_strides[i],
                                  row_major[i] != 0});
    }
}

// Uses program-interface queries: three block properties in one call, then the list of active
// variable indices, then eight properties per variable. Storage members also carry a top-level
// array size and stride, which are set separately after the braced initialiser.
void DescribeStorageBlock(GLuint program, GLuint block, BlockLayout& layout) {
    const GLenum block_props[] = {GL_BUFFER_DATA_SIZE, GL_BUFFER_BINDING, GL_NUM_ACTIVE_VARIABLES};
    GLint block_values[3] = {};
    glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, block, 3, block_props, 3, nullptr, block_values);
    layout.size = block_values[0];
    layout.binding = static_cast<unsigned int>(block_values[1]);
    std::vector<GLint> variables(static_cast<std::size_t>(std::max(block_values[2], 0)));
    if (!variables.empty()) {
        const GLenum active = GL_ACTIVE_VARIABLES;
        glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, block, 1, &active,
                               static_cast<GLsizei>(variables.size()), nullptr, variables.data());
    }
    const GLenum props[] = {GL_TYPE,          GL_OFFSET,       GL_ARRAY_SIZE,           GL_ARRAY_STRIDE,
                            GL_MATRIX_STRIDE, GL_IS_ROW_MAJOR, GL_TOP_LEVEL_ARRAY_SIZE, GL_TOP_LEVEL_ARRAY_STRIDE};
    for (GLint variable : variables) {
        // Entries follow the order of `props`: 0 type, 1 offset, 2 array size, 3 array stride, 4
        // matrix stride, 5 row-major, 6 and 7 top-level size and stride.
        GLint v[8] = {};
        glGetProgramResourceiv(program, GL_BUFFER_VARIABLE, static_cast<GLuint>(variable), 8, props, 8, nullptr, v);
        char text[512];
        GLsizei length = 0;
        glGetProgramResourceName(program, GL_BUFFER_VARIABLE, static_cast<GLuint>(variable), sizeof text, &length,
                                 text);
        const TypeShape shape = ShapeOf(static_cast<GLenum>(v[0]));
        BlockMember member{MemberName(std::string(text, static_cast<std::size_t>(length)), layout.name),
                           shape.scalar,
                           shape.rows,
                           shape.columns,
                           v[1],
                           v[2],
                           v[3],
                           v[4],
                           v[5] != 0};
        member.top_level_size = v[6];
        member.top_level_stride = v[7];
        layout.members.push_back(std::move(member));
    }
}

// A buffer of 0 means nothing is bound; bytes counts what a shader can reach from the bound start
// onward.
struct BoundRange {
    GLuint buffer = 0;
    long long bytes = 0;
};

// What is bound at `index` of `target` and how many bytes of it a shader may read.
BoundRange BoundAt(GLenum binding_query, GLenum start_query, GLenum size_query, GLuint index) {
    GLint buffer = 0;
    glGetIntegeri_v(binding_query, index, &buffer);
    if (buffer == 0) return {};
    GLint64 start = 0, size = 0;
    glGetInteger64i_v(start_query, index, &start);
    glGetInteger64i_v(size_query, index, &size);
    if (size == 0) {  // bound whole (glBindBufferBase): the buffer's size now
        // The buffer is bound to GL_COPY_READ_BUFFER only so its size can be queried, for as long
        // as this scoped binding lives.
        ScopedBufferBinding read(static_cast<GLuint>(buffer), {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING});
        glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        // After glBindBufferBase the start reads 0, so a 1024-byte buffer yields 1024 bytes.
        size -= start;
    }
    return {static_cast<GLuint>(buffer), static_cast<long long>(size)};
}

// Returns at once when a buffer covers `need` bytes, so the block's name is fetched only when an
// error is thrown. With need 64 and 48 bound bytes the "is larger than" message fires; with no
// buffer the message says to bind one.
void CheckBlock(char const* what, char const* kind, GLuint program, GLuint index, BoundRange bound, long long need,
                GLuint binding, bool storage) {
    if (bound.buffer != 0 && bound.bytes >= need) return;
    char text[256];
    GLsizei length = 0;
    if (storage) {
        glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, index, sizeof text, &length, text);
    } else {
        glGetActiveUniformBlockName(program, index, sizeof text, &length, text);
    }
    const std::string block = std::string(kind) + " block '" + std::string(text, static_cast<std::size_t>(length)) +
                              "' (" + std::to_string(need) + " bytes)";
    if (bound.buffer == 0) {
        throw std::invalid_argument(std::string(what) + ": no buffer is bound at " + kind + " binding " +
                                    std::to_string(binding) + " for the " + block + ": bind one with Buffer.bind_base");
    }
    throw std::invalid_argument(std::string(what) + ": the " + block + " is larger than the " +
                                std::to_string(bound.bytes) + " bytes of the buffer at " + kind + " binding " +
                                std::to_string(binding));
}

}  // namespace

// Once set, every later CheckBoundBlocksIfUsed call performs the full check.
void NoteBlocksInUse() noexcept { g_blocks_in_use.store(true, std::memory_order_relaxed); }

BlockLayout DescribeBlock(Program const& program, std::string const& name) {
    RequireLinked(program, "block_dtype");
    const FoundBlock found = FindBlock(program, name, "block_dtype");
    BlockLayout layout;
    layout.kind = found.kind;
    layout.name = name;
    if (found.kind == eBlockKind::UNIFORM) {
        DescribeUniformBlock(program.GetOpenGLId(), found.index, layout);
    } else {
        DescribeStorageBlock(program.GetOpenGLId(), found.index, layout);
    }
    // Sorting puts members in memory order whatever order GL enumerated them in.
    std::sort(layout.members.begin(), layout.members.end(),
              [](BlockMember const& a, BlockMember const& b) { return a.offset < b.offset; });
    return layout;
}

// The block's binding is checked against the limit for its kind: with a limit of 36, bindings 0 to
// 35 pass and 36 throws. std::max makes a negative limit 0, which rejects every binding.
void BindBlock(Program const& program, std::string const& name, unsigned int binding) {
    RequireLinked(program, "bind_block");
    const FoundBlock found = FindBlock(program, name, "bind_block");
    const bool uniform = found.kind == eBlockKind::UNIFORM;
    GLint limit = 0;
    glGetIntegerv(uniform ? GL_MAX_UNIFORM_BUFFER_BINDINGS : GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, &limit);
    if (binding >= static_cast<unsigned int>(std::max(limit, 0))) {
        throw std::invalid_argument("bind_block: " + std::string(uniform ? "uniform" : "storage") + " binding " +
                                    std::to_string(binding) + " is past this context's " + std::to_string(limit) +
                                    " (0 .. " + std::to_string(limit - 1) + ")");
    }
    if (uniform) {
        glUniformBlockBinding(program.GetOpenGLId(), found.index, binding);
    } else {
        glShaderStorageBlockBinding(program.GetOpenGLId(), found.index, binding);
    }
    // Raises the flag so later draws check what is bound at the block's binding.
    NoteBlocksInUse();
}

// Works on whatever program is current in GL, not on a Program object. Each active block's
// declared binding and data size are compared against the buffer range bound at that index;
// storage blocks are checked only when 4.3 and glGetProgramInterfaceiv are available.
void CheckBoundBlocks(char const* what) {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // No program is in use, so there is nothing to check.
    if (current == 0) return;
    const auto program = static_cast<GLuint>(current);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLint binding = 0, size = 0;
        glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_BINDING, &binding);
        glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        const auto bound = BoundAt(GL_UNIFORM_BUFFER_BINDING, GL_UNIFORM_BUFFER_START, GL_UNIFORM_BUFFER_SIZE,
                                   static_cast<GLuint>(binding));
        CheckBlock(what, "uniform", program, static_cast<GLuint>(i), bound, size, static_cast<GLuint>(binding), false);
    }
    auto context = GLContext::Current();
    if (!context || !context->Capabilities().Offers(4, 3) || glad_glGetProgramInterfaceiv == nullptr) return;
    glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[] = {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE};
        GLint values[2] = {};
        glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 2, props, 2, nullptr, values);
        const auto bound = BoundAt(GL_SHADER_STORAGE_BUFFER_BINDING, GL_SHADER_STORAGE_BUFFER_START,
                                   GL_SHADER_STORAGE_BUFFER_SIZE, static_cast<GLuint>(values[0]));
        CheckBlock(what, "storage", program, static_cast<GLuint>(i), bound, values[1], static_cast<GLuint>(values[0]),
                   true);
    }
}

// The glGet queries cost nothing until NoteBlocksInUse has run once.
void CheckBoundBlocksIfUsed(char const* what) {
    // Without a current context the draw itself reports that.
    if (g_blocks_in_use.load(std::memory_order_relaxed) && GLContext::Current()) CheckBoundBlocks(what);
}

}  // namespace renderer
