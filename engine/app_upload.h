#pragma once

// The last phase: waits for the loader's 'R', sends the job's 262,144-byte
// image in 512 frames with the loader's go-ahead after each, reads its
// short reply, and reports completion. Returns 0 or 99.

inline constexpr int kImageSize = 262144;

int SendApplication();
