#pragma once

// The process-wide count of GL names the library holds (korvane_live_gl_names):
// names owned by GLName objects and names queued on a context for deletion.

namespace renderer::live_names {

void Add(long count) noexcept;
void Remove(long count) noexcept;

}  // namespace renderer::live_names
