// The PNG and JPEG decoders on images made here with known pixels, on the
// valid corpus (tests/data/valid) and on the malformed one (tests/data/malformed).

#include <png.h>
#include <turbojpeg.h>
#include <catch2/catch.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "renderer/image/image_decoder.hpp"

namespace fs = std::filesystem;

namespace {

// Root of the test corpus, holding the valid and malformed folders.
const fs::path kData = RENDERER_TEST_DATA;

// Interleaved rows, top row first; each byte is x*16 + y*4 + c*60 wrapped to 8 bits, e.g. x=2,
// y=1, c=1 gives 96, so neighbouring pixels and channels differ and a swap shows.
std::vector<unsigned char> Gradient(int width, int height, int channels) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<unsigned char>(x * 16 + y * 4 + c * 60));
    return pixels;
}

// The libpng simplified writer: the first call with a null buffer only reports the needed size,
// the second writes into a buffer of that size, and the vector is trimmed to the size actually
// written.
std::vector<unsigned char> EncodePng(std::vector<unsigned char> const& pixels, int width, int height,
                                     png_uint_32 format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    png_alloc_size_t size = 0;
    REQUIRE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<unsigned char> encoded(size);
    REQUIRE(png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, nullptr));
    encoded.resize(size);
    return encoded;
}

// TurboJPEG at quality 100 with 4:4:4 sampling keeps colour at full resolution so the decoded
// bytes stay close; the library allocates the output, which is copied and then released with
// tjFree.
std::vector<unsigned char> EncodeJpeg(std::vector<unsigned char> const& pixels, int width, int height) {
    std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), &tjDestroy);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    REQUIRE(tjCompress2(compressor.get(), pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 100,
                        0) == 0);
    std::vector<unsigned char> encoded(jpeg, jpeg + size);
    tjFree(jpeg);
    return encoded;
}

// The byte count is computed in size_t so width times height times channels cannot overflow int.
std::vector<unsigned char> Pixels(renderer::DecodedImage const& image) {
    const auto count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                       static_cast<std::size_t>(image.channels);
    return {image.pixels.get(), image.pixels.get() + count};
}

renderer::DecodedImage Decode(std::string const& name) {
    return renderer::DecodeImageFile((kData / "valid" / name).string());
}

}  // namespace

// Both formats must round-trip byte for byte, so rows flipped or channels reordered by the decoder
// would fail.
TEST_CASE("PNG pixels come back exactly, rows from the top") {
    struct Row {
        png_uint_32 format;
        int channels;
    };
    for (Row row : {Row{PNG_FORMAT_RGB, 3}, Row{PNG_FORMAT_RGBA, 4}}) {
        INFO(row.channels << " channels");
        const auto pixels = Gradient(5, 3, row.channels);
        const auto encoded = EncodePng(pixels, 5, 3, row.format);
        const auto image = renderer::DecodePng(encoded.data(), encoded.size(), "image in memory");
        REQUIRE(image.width == 5);
        REQUIRE(image.height == 3);
        REQUIRE(image.channels == row.channels);
        REQUIRE(Pixels(image) == pixels);
    }
}

// A one-channel image comes back with three channels, each grey byte repeated three times.
TEST_CASE("A grey PNG decodes to RGB with equal channels") {
    const auto grey = Gradient(4, 2, 1);
    const auto encoded = EncodePng(grey, 4, 2, PNG_FORMAT_GRAY);
    const auto image = renderer::DecodeImage(encoded.data(), encoded.size(), "image in memory");
    REQUIRE(image.channels == 3);
    const auto pixels = Pixels(image);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        REQUIRE(pixels[3 * i] == grey[i]);
        REQUIRE(pixels[3 * i + 1] == grey[i]);
        REQUIRE(pixels[3 * i + 2] == grey[i]);
    }
}

// JPEG is lossy, so each byte may differ from the source by at most 3.
TEST_CASE("JPEG pixels come back within the codec's rounding") {
    const auto pixels = Gradient(16, 8, 3);
    const auto encoded = EncodeJpeg(pixels, 16, 8);
    const auto image = renderer::DecodeImage(encoded.data(), encoded.size(), "image in memory");
    REQUIRE(image.width == 16);
    REQUIRE(image.height == 8);
    REQUIRE(image.channels == 3);
    const auto decoded = Pixels(image);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        INFO("byte " << i);
        REQUIRE(std::abs(int{decoded[i]} - int{pixels[i]}) <= 3);
    }
}

// Grey, palette and 16-bit PNGs and the grey JPEG all decode to 3 channels; only the images with
// alpha give 4.
TEST_CASE("The valid corpus decodes to its declared extents") {
    struct Row {
        const char* file;
        int width, height, channels;
    };
    const Row rows[] = {
        {"rgb.png", 8, 6, 3},         {"rgba.png", 5, 7, 4},          {"grey.png", 9, 4, 3},
        {"palette.png", 8, 6, 3},     {"interlaced.png", 5, 7, 4},    {"grey16.png", 4, 3, 3},
        {"baseline.jpg", 8, 6, 3},    {"progressive.jpg", 24, 16, 3}, {"grey.jpg", 9, 4, 3},
        {"subsampled.jpg", 17, 9, 3},
    };
    for (Row const& row : rows) {
        INFO(row.file);
        const auto image = Decode(row.file);
        REQUIRE(image.width == row.width);
        REQUIRE(image.height == row.height);
        REQUIRE(image.channels == row.channels);
    }
}

// The interlaced file must hold the same image as rgba.png, so after de-interlacing the bytes must
// match exactly.
TEST_CASE("An interlaced PNG gives the pixels of the same image stored plainly") {
    REQUIRE(Pixels(Decode("interlaced.png")) == Pixels(Decode("rgba.png")));
}

TEST_CASE("A grey JPEG decodes to RGB with equal channels") {
    const auto pixels = Pixels(Decode("grey.jpg"));
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        REQUIRE(pixels[i] == pixels[i + 1]);
        REQUIRE(pixels[i] == pixels[i + 2]);
    }
}

// Each malformed file must either throw a runtime_error whose message contains the file name, or
// decode to one of the listed extents with pixel memory present.
TEST_CASE("Every malformed file is refused with its name, or decodes to a source image's extents") {
    // Damage that leaves the pixels readable may decode (a flipped bit in
    // entropy-coded data, anything after the PNG image data).
    const std::set<std::pair<int, int>> source_extents = {{8, 6}, {5, 7}, {4, 1}, {24, 16}};
    int refused = 0;
    int files = 0;
    for (auto const& entry : fs::directory_iterator(kData / "malformed")) {
        const std::string path = entry.path().string();
        INFO(path);
        ++files;
        try {
            const auto image = renderer::DecodeImageFile(path);
            REQUIRE(source_extents.count({image.width, image.height}) == 1);
            REQUIRE(image.pixels != nullptr);
        } catch (std::runtime_error const& error) {
            REQUIRE_THAT(error.what(), Catch::Contains(entry.path().filename().string()));
            ++refused;
        }
    }
    // The corpus must hold more than 100 files and over half must be refused, so a decoder that
    // accepted nearly everything would fail.
    REQUIRE(files > 100);
    REQUIRE(refused > files / 2);
}

// A missing file reports the system's error text, a directory says so, text that is neither format
// is named as such, and zero bytes count as an empty file.
TEST_CASE("Files that are not images are refused with the cause") {
    REQUIRE_THROWS_WITH(renderer::DecodeImageFile((kData / "no-such-file.png").string()),
                        Catch::Contains("cannot open image file") && Catch::Contains("no-such-file.png") &&
                            Catch::Contains("No such file or directory"));
    REQUIRE_THROWS_WITH(renderer::DecodeImageFile(kData.string()), Catch::Contains("it is a directory"));
    const unsigned char text[] = "just text";
    // sizeof text counts the terminating zero, so ten bytes are passed.
    REQUIRE_THROWS_WITH(renderer::DecodeImage(text, sizeof text, "image in memory"),
                        "cannot decode image image in memory: it is neither a PNG nor a JPEG image");
    REQUIRE_THROWS_WITH(renderer::DecodeImage(text, 0, "image in memory"), Catch::Contains("the file is empty"));
}

// 16384 per side is the largest accepted; 16385 is too large, and a zero or negative side is an
// empty size.
TEST_CASE("Image extents are checked before any pixel memory is taken") {
    REQUIRE_NOTHROW(renderer::CheckImageExtents(16384, 16384, "x"));
    REQUIRE_THROWS_WITH(renderer::CheckImageExtents(16385, 1, "x"), Catch::Contains("is too large"));
    REQUIRE_THROWS_WITH(renderer::CheckImageExtents(0, 1, "x"), Catch::Contains("declares an empty size"));
    REQUIRE_THROWS_WITH(renderer::CheckImageExtents(1, -1, "x"), Catch::Contains("declares an empty size"));
}
