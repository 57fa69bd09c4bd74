#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "loadfile/load_image.h"

namespace velstro::loadfile {

// The flash image as records fill it in: erased where no record gave a byte,
// with a note of each address given so that a second, different byte for it
// is found. The image is made with its first byte, so that a file refused
// before any costs no 256 KiB.
class ImageBuilder {
  public:
    // Gives one address its byte. Returns the cause of refusal, or nullptr.
    const char* Place(std::uint64_t address, std::uint8_t byte);

    bool any_byte() const { return !image_.empty(); }
    // The addresses given so far, in order, touching ones merged.
    std::vector<AddressRange> Ranges() const;
    std::vector<std::uint8_t> Take() { return std::move(image_); }

  private:
    std::vector<std::uint8_t> image_;
    // One bit per address, in whole words: cleared and tested without a loop
    // over single bits.
    std::vector<std::uint64_t> given_;
};

}  // namespace velstro::loadfile
