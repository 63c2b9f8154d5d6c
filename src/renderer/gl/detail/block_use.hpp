#pragma once

namespace renderer {

// Records that blocks or block buffers were bound through the library, from
// which point the per-object draw checks them (CheckBoundBlocksIfUsed).
void NoteBlocksInUse() noexcept;

}  // namespace renderer
