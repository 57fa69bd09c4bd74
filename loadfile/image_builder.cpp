#include "loadfile/image_builder.h"

#include "loadfile/causes.h"

namespace velstro::loadfile {

const char* ImageBuilder::Place(std::uint64_t address, std::uint8_t byte) {
    if (address >= kFlashSize) return cause::kBeyondFlash;
    const auto at = static_cast<std::size_t>(address);
    if (image_.empty()) {
        image_.assign(kFlashSize, kErased);
        given_.assign(kFlashSize / 64, 0);
    }
    std::uint64_t& word = given_[at / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    if (word & bit) return image_[at] == byte ? nullptr : cause::kConflict;
    word |= bit;
    image_[at] = byte;
    return nullptr;
}

}  // namespace velstro::loadfile
