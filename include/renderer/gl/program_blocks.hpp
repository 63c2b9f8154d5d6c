#pragma once

#include <string>
#include <vector>

#include "renderer/api.hpp"
#include "renderer/gl/program.hpp"

namespace renderer {

enum class eBlockKind { UNIFORM = 0, STORAGE = 1 };

// One member of a block as GL laid it out. `scalar` is 'f' (float), 'd'
// (double), 'i' (int), 'u' (uint) or 'b' (bool, stored as a 32-bit value);
// a vector has `columns` 1 and `rows` components, a matrix `columns` columns
// of `rows` components each, `matrix_stride` bytes apart. `array_size` is 1
// for a single value and 0 for a storage block's runtime-sized array.
struct KORVANE_API BlockMember {
    std::string name;  // without the block's name and a trailing "[0]"
    char scalar = 'f';
    int rows = 1;
    int columns = 1;
    long long offset = 0;
    long long array_size = 1;
    long long array_stride = 0;
    long long matrix_stride = 0;
    bool row_major = false;
    // For a member of a storage block's top-level array of structs
    // ("objects[0].colour"): that array's size (0: runtime-sized) and stride.
    long long top_level_size = 1;
    long long top_level_stride = 0;
};

struct KORVANE_API BlockLayout {
    eBlockKind kind = eBlockKind::UNIFORM;
    std::string name;
    long long size = 0;  // GL's data size: a runtime-sized array counts with no or one element
    unsigned int binding = 0;
    std::vector<BlockMember> members;  // by offset
};

// The uniform or storage block `name` of a linked program, as GL reports it.
// Throws std::invalid_argument naming the program's blocks when it has none
// of that name.
KORVANE_API BlockLayout DescribeBlock(Program const& program, std::string const& name);

// Sets the binding of the uniform or storage block `name` (checked against the
// context's limit). The buffer bound there must hold the block: draws and
// dispatches check it (CheckBoundBlocks).
KORVANE_API void BindBlock(Program const& program, std::string const& name, unsigned int binding);

// For the program current in GL: throws std::invalid_argument, before the
// draw or dispatch `what`, when a block's binding has no buffer or a buffer
// (range) smaller than the block, naming both sizes.
KORVANE_LOCAL void CheckBoundBlocks(char const* what);

// As CheckBoundBlocks, only once a block or a uniform or storage buffer was
// bound through the library in this process: the per-object draw call pays
// for the check only where blocks are in use.
KORVANE_API void CheckBoundBlocksIfUsed(char const* what);

}  // namespace renderer
