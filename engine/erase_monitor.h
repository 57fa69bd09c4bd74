#pragma once

// The third phase: follows the loader's erase report ('0' to ';', ';' last)
// for at most 10 seconds, then waits one second. Returns 0 or 99.

inline constexpr int kEraseLimitSeconds = 10;
inline constexpr int kEraseStep = 833;

int WaitErase();
