#include "loadfile/image_builder.h"

#include "loadfile/causes.h"

namespace velstro::loadfile {

const char* ImageBuilder::Place(std::uint64_t address, std::uint8_t byte) {
    if (address >= kFlashSize) return cause::kBeyondFlash;
    const auto at = static_cast<std::size_t>(address);
    if (given_[at]) return image_[at] == byte ? nullptr : cause::kConflict;
    given_[at] = true;
    image_[at] = byte;
    anyByte_ = true;
    return nullptr;
}

}  // namespace velstro::loadfile
