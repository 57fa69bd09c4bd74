#pragma once

// The first two phases: bit-rate synchronisation with the device's boot
// program, and the loader "h8s_user.bin" sent byte by byte, each byte's echo
// awaited before the next goes out. Both return 0 or 99.

// Longest loader the boot program takes: its length goes out in 15 bits.
inline constexpr long long kLoaderMaxLength = 32767;

int SyncBitRate();
int SendLoader();
