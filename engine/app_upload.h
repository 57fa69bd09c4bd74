#pragma once

// The last phase: waits for the loader's 'R', sends the first 262,144 bytes of
// the image in 512 frames with the loader's go-ahead after each, reads its
// short reply, and reports completion. Returns 0 or 99.

inline constexpr int kImageSize = 262144;

int SendApplication();
