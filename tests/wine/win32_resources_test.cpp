// The desktop program's Windows resources, linked into this test program:
// the manifest takes effect (UTF-8 code page, common controls 6), the icon
// has its nine images, and the version reads 1.0.0.1.
// windows.h must come before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMainIcon = 128;  // IDR_MAINFRAME

TEST(Win32Resources, ManifestSetsUtf8CodePage) {
    EXPECT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8));
}

// The system loads the common controls of the side-by-side assembly that
// the manifest names (its DllGetVersion is no witness: Wine's says 5 there).
TEST(Win32Resources, ManifestBindsCommonControlsSix) {
    ::InitCommonControls();
    HMODULE comctl = ::GetModuleHandleA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    char path[MAX_PATH] = "";
    ASSERT_GT(::GetModuleFileNameA(comctl, path, MAX_PATH), 0u);
    std::string lower = path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower.find("\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::string::npos)
        << path;
}

// The icon group lists 16, 32 and 48 pixels at 4, 8 and 24 bits.
TEST(Win32Resources, IconHasNineImages) {
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    HRSRC found = ::FindResourceA(nullptr, MAKEINTRESOURCEA(kMainIcon), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    auto* data = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(nullptr, found)));
    ASSERT_NE(data, nullptr);
    WORD count = 0;
    std::memcpy(&count, data + 4, sizeof count);
    std::vector<std::pair<int, int>> images;
    for (WORD i = 0; i < count; ++i) {
        GroupEntry e{};
        std::memcpy(&e, data + 6 + i * sizeof(GroupEntry), sizeof e);
        images.emplace_back(e.width, e.bitCount);
    }
    const std::vector<std::pair<int, int>> expected = {
        {16, 4}, {32, 4}, {48, 4}, {16, 8}, {32, 8}, {48, 8}, {16, 24}, {32, 24}, {48, 24}};
    EXPECT_EQ(images, expected);
    EXPECT_NE(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kMainIcon), IMAGE_ICON, 16,
                           16, 0),
              nullptr);
}

TEST(Win32Resources, VersionIsOneZeroZeroOne) {
    char self[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeA(self, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoA(self, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(0, 1)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(1, 0)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

}  // namespace
