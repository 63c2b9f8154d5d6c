#pragma once

// The largest index in any range of an index buffer, for draws whose range
// the buffer's overall largest index does not clear: several meshes packed
// into one buffer, each drawn with its own base vertex, hold large indices
// in one mesh's range and small ones in the next. Built once, on the first
// such draw, from the buffer's contents read back (index buffers are never
// rewritten by the library); blocks of kBlock indices keep their largest,
// so a range costs count / kBlock block reads plus two partial blocks.

#include <cstddef>
#include <vector>

namespace renderer {

class IndexRanges {
public:
    // Reads `count` indices of `index_size` bytes back from GL buffer `buffer`.
    IndexRanges(unsigned int buffer, std::size_t count, unsigned int index_size);

    // The largest of the `count` indices from `first` (0 for an empty range);
    // the range must lie inside the buffer.
    unsigned int Largest(std::size_t first, std::size_t count) const;

private:
    static constexpr std::size_t kBlock = 256;

    unsigned int LargestOf(std::size_t begin, std::size_t end) const;

    std::vector<unsigned int> m_indices;
    std::vector<unsigned int> m_block_largest;
};

}  // namespace renderer
