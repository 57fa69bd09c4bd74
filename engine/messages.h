#pragma once

// The texts the engine shows, exactly as users of the device know them.
namespace velstro::engine::text {

inline constexpr const char* kPortOpenError = "Port Open Error";
inline constexpr const char* kLoaderOpenError = "Loader file : Open error!";
inline constexpr const char* kLoaderSizeOver = "[E-16]  LOADER file size over !";
// A loader of no bytes would start nothing on the device; it is refused
// before its length goes out.
inline constexpr const char* kLoaderEmpty = "[E-17]  LOADER file size zero !";
inline constexpr const char* kUploadIncomplete = "[E-90]  Upload in compleat !";
// The port failed under a running job although nobody cancelled it: an
// adapter unplugged, a line hung up.
inline constexpr const char* kPortLost = "[E-91]  Port connection lost !";
inline constexpr const char* kEraseError = "Erase Error !!";
inline constexpr const char* kImageOpenError = "Can not open file : Application Program";
inline constexpr const char* kChecksumFinished = "Upload finished. Checksum :";
inline constexpr const char* kUploadCompleted = "UPLOAD  COMPLEATED !";

}  // namespace velstro::engine::text
