// Makes a port that only the system's list of DOS devices holds, as a
// driver or a program does without naming it in the registry's list of
// serial ports, for the scripts that check what the programs list:
//
//   dos_device.exe NAME TARGET            e.g. COM9 \Device\VelstroTest9
//   dos_device.exe --remove NAME TARGET
//
// The name lasts until it is removed or the Wine server ends.
// Exit 1, with the system's reason, when the system refuses.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    const bool remove = argc == 4 && std::wcscmp(argv[1], L"--remove") == 0;
    if (argc != 3 && !remove) {
        std::fputs("usage: dos_device.exe [--remove] NAME TARGET\n", stderr);
        return 2;
    }
    const wchar_t* name = argv[remove ? 2 : 1];
    const wchar_t* target = argv[remove ? 3 : 2];
    const DWORD flags =
        DDD_RAW_TARGET_PATH | (remove ? DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE : 0);
    if (!::DefineDosDeviceW(flags, name, target)) {
        std::fprintf(stderr, "dos_device: %ls %ls: error %lu\n", remove ? L"removing" : L"defining",
                     name, ::GetLastError());
        return 1;
    }
    return 0;
}
