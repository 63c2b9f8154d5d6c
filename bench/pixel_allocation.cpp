// How much TextureData's pixel allocation gains from a huge-page mapping of
// its own over a plain new[]: both fill a fresh block with one copy of the
// source image (what TextureData(width, height, channels, data) does), and
// free it again. Medians of interleaved rounds, in GB/s of image copied.
//
//   g++ -O2 -std=c++17 bench/pixel_allocation.cpp -o build/pixel_allocation && build/pixel_allocation [side ...]

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The mapping TextureData makes for images of a huge page or more.
void CopyIntoMapping(unsigned char const* source, std::size_t bytes) {
    const std::size_t length = RoundUp(bytes, kHugePage);
    const std::size_t reserved = length + kHugePage;
    void* mapping = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const auto start = reinterpret_cast<std::uintptr_t>(mapping);
    const std::uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start) munmap(mapping, aligned - start);
    const std::uintptr_t end = start + reserved;
    if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    auto* pixels = reinterpret_cast<unsigned char*>(aligned);
    madvise(pixels, length, MADV_HUGEPAGE);
    std::memcpy(pixels, source, bytes);
    munmap(pixels, length);
}

// The plain allocation the mapping replaced.
void CopyIntoHeap(unsigned char const* source, std::size_t bytes) {
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[bytes]);
    std::memcpy(pixels.get(), source, bytes);
    asm volatile("" : : "r"(pixels.get()) : "memory");
}

template <typename Copy>
double Seconds(Copy copy, unsigned char const* source, std::size_t bytes) {
    const auto start = std::chrono::steady_clock::now();
    copy(source, bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sides = {1024, 2048, 4096};
    if (argc > 1) sides.clear();
    for (int i = 1; i < argc; ++i) sides.push_back(std::strtoul(argv[i], nullptr, 10));
    constexpr int kRounds = 31;
    std::printf("%-14s %12s %12s %8s\n", "image (RGBA)", "mmap GB/s", "new[] GB/s", "gain");
    for (std::size_t side : sides) {
        const std::size_t bytes = side * side * 4;
        std::vector<unsigned char> source(bytes, 7);
        std::vector<double> mapped, heap;
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                mapped.push_back(Seconds(CopyIntoMapping, source.data(), bytes));
                heap.push_back(Seconds(CopyIntoHeap, source.data(), bytes));
            } else {
                heap.push_back(Seconds(CopyIntoHeap, source.data(), bytes));
                mapped.push_back(Seconds(CopyIntoMapping, source.data(), bytes));
            }
        }
        const double mapped_rate = static_cast<double>(bytes) / Median(mapped) / 1e9;
        const double heap_rate = static_cast<double>(bytes) / Median(heap) / 1e9;
        std::printf("%4zu x %-7zu %12.2f %12.2f %+7.0f%%\n", side, side, mapped_rate, heap_rate,
                    (mapped_rate / heap_rate - 1.0) * 100.0);
    }
}
