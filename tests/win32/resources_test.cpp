// SPDX-License-Identifier: MIT
// The Windows program's resources: the tile pictures draw as the BMP files they were made from,
// the manifest brings in version 6 of the common controls, and the program says who it is (icon,
// name and version).

#include "assets/tilepictures.h"
#include "winlayer/picture.h"
#include "winlayer/win32/native_p.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTileSize = 39;

// The pixels of a committed picture as 0xRRGGBB, top row first. The files are 24-bit, bottom-up,
// rows padded to 120 bytes, pixels from byte 54 (checked by tile_pictures_test on Linux).
std::vector<std::uint32_t> filePixels(const std::string& name) {
    std::ifstream file(std::filesystem::path(ASSETS_DIR) / name, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<std::uint32_t> pixels;
    if (bytes.size() != 54 + 120 * kTileSize) {
        return pixels;
    }
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            const unsigned char* p =
                &bytes[static_cast<std::size_t>(54 + (kTileSize - 1 - y) * 120 + x * 3)];
            pixels.push_back(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
        }
    }
    return pixels;
}

// Reads the resource as the program does and draws it into a 32-bit DIB section, the way the
// program draws into its kept image, and returns what landed there.
std::vector<std::uint32_t> drawnPixels(const std::string& resource) {
    const winlayer::Picture picture = winlayer::Picture::fromResource(resource);
    if (picture.width() != kTileSize || picture.height() != kTileSize) {
        return {};
    }
    void* bits = nullptr;
    HBITMAP target = winlayer::detail::makeDibSection(kTileSize, kTileSize, &bits);
    HDC destination = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldDestination = ::SelectObject(destination, target);
    winlayer::detail::drawPicture(destination, picture, 0, 0);
    ::GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(first, first + kTileSize * kTileSize);
    for (std::uint32_t& pixel : pixels) {
        pixel &= 0xffffff;
    }
    ::SelectObject(destination, oldDestination);
    ::DeleteDC(destination);
    ::DeleteObject(target);
    return pixels;
}

TEST(TileResources, DrawAsTheirFiles) {
    for (int tile = 0; tile < 9; ++tile) {
        for (const bool greyed : {false, true}) {
            const std::string name =
                "tile" + std::to_string(tile) + (greyed ? "_grey" : "") + ".bmp";
            SCOPED_TRACE(name);
            const std::vector<std::uint32_t> expected = filePixels(name);
            ASSERT_EQ(expected.size(), std::size_t{kTileSize * kTileSize});
            const std::vector<std::uint32_t> drawn =
                drawnPixels(greyed ? greyedTilePictureResource(tile) : tilePictureResource(tile));
            ASSERT_EQ(drawn.size(), expected.size()) << "not a tile-sized picture";
            int differing = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                differing += drawn[i] != expected[i];
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

// The program imports the common controls, as this test does; which copy the loader gives follows
// from the manifest. Version 6 lives in the side-by-side store (Wine's DllGetVersion says 5 for
// both copies, so the copy's folder is what tells them apart).
TEST(Manifest, BringsInCommonControls6) {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ASSERT_TRUE(::InitCommonControlsEx(&classes));
    wchar_t name[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(::GetModuleHandleW(L"comctl32.dll"), name, MAX_PATH), 0u);
    std::wstring path(name);
    std::transform(path.begin(), path.end(), path.begin(), ::towlower);
    EXPECT_NE(path.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << "comctl32 came from " << std::filesystem::path(path).string();
}

// What Explorer shows for the file: the version resource's name and version, and the icon in the
// sizes a window takes.
TEST(Identity, NameVersionAndIcon) {
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)); // RT_VERSION
    ASSERT_TRUE(found);
    const auto* block = static_cast<const char*>(::LockResource(::LoadResource(nullptr, found)));
    // VerQueryValueW wants a copy it may write to.
    std::vector<char> copy(block, block + ::SizeofResource(nullptr, found));
    for (const auto& [key, expected] : {std::pair{L"ProductName", L"Tile Map Editor"},
                                        std::pair{L"FileVersion", TILEMAP_VERSION_W}}) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        ASSERT_TRUE(::VerQueryValueW(copy.data(), path.c_str(), &value, &length)) << "no " << key;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected);
    }
    for (const int size : {16, 32, 48}) {
        HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                   size, size, 0);
        EXPECT_TRUE(icon) << size;
        ::DestroyIcon(static_cast<HICON>(icon));
    }
}

} // namespace
