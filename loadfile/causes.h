#pragma once

// Why a load file is refused, in the words the user reads after the file's
// name and line number.
namespace velstro::loadfile::cause {

// A line that does not even begin with the format's record mark: a comment,
// a blank before the mark, a lower-case mark, a missing ':'.
inline constexpr const char* kNotRecord = "not a record";
inline constexpr const char* kMalformedLine = "malformed line";
inline constexpr const char* kChecksumWrong = "checksum wrong";
inline constexpr const char* kUnknownRecord = "unknown record type";
inline constexpr const char* kBeyondFlash = "data at or beyond 0x40000";
inline constexpr const char* kConflict = "two records give one address different bytes";
inline constexpr const char* kCountWrong = "record count wrong";
inline constexpr const char* kAfterEnd = "record after the end record";
// A file cut short loses its tail silently; its end record proves it whole.
inline constexpr const char* kNoEnd = "no end record";
// An image of nothing but erased bytes is never what was meant.
inline constexpr const char* kNoData = "no data record";

}  // namespace velstro::loadfile::cause
