/*
 * Fills the flash image one address at a time and reports the given addresses as ranges. On its
 * first call, Place makes the erased image and one bit per address, then refuses a repeated
 * address with a different byte. Ranges reads those bits back in address order.
 */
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
    // A repeat with the same byte is accepted, so overlapping records that agree still pass.
    if (word & bit) return image_[at] == byte ? nullptr : cause::kConflict;
    word |= bit;
    image_[at] = byte;
    return nullptr;
}

std::vector<AddressRange> ImageBuilder::Ranges() const {
    std::vector<AddressRange> ranges;
    auto add = [&ranges](std::size_t from, std::uint32_t count) {
        // Words are walked in order, so bit 63 of one word and bit 0 of the next join into one
        // range.
        if (!ranges.empty() && ranges.back().start + ranges.back().length == from) {
            ranges.back().length += count;
        } else {
            ranges.push_back({static_cast<std::uint32_t>(from), count});
        }
    };
    for (std::size_t w = 0; w < given_.size(); ++w) {
        // Whole words at once where they are all given or all not.
        const std::uint64_t word = given_[w];
        if (word == 0) continue;
        if (word == ~std::uint64_t{0}) {
            add(w * 64, 64);
            continue;
        }
        for (std::size_t bit = 0; bit < 64; ++bit) {
            if ((word >> bit) & 1) add(w * 64 + bit, 1);
        }
    }
    return ranges;
}

}  // namespace velstro::loadfile
