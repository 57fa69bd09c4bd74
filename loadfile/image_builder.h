#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "loadfile/load_image.h"

namespace velstro::loadfile {

// The flash image as records fill it in: erased where no record gave a byte,
// with a note of each address given so that a second, different byte for it
// is found.
class ImageBuilder {
  public:
    ImageBuilder() : image_(kFlashSize, kErased), given_(kFlashSize, false) {}

    // Gives one address its byte. Returns the cause of refusal, or nullptr.
    const char* Place(std::uint64_t address, std::uint8_t byte);

    bool any_byte() const { return anyByte_; }
    std::vector<std::uint8_t> Take() { return std::move(image_); }

  private:
    std::vector<std::uint8_t> image_;
    std::vector<bool> given_;
    bool anyByte_ = false;
};

}  // namespace velstro::loadfile
