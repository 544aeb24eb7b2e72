// SPDX-License-Identifier: MIT
// The Windows program's resources: the tile pictures draw as the BMP files they were made from,
// the manifest brings in version 6 of the common controls, and the program's file says who it is
// (icon, names and version) as Explorer reads them.

#include "assets/tilepictures.h"
#include "winlayer/picture.h"
#include "winlayer/win32/native_p.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
// program draws into its framebuffer, and returns what landed there.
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
    EXPECT_NE(path.find(L"\\winsxs"
                        L"\\" TILEMAP_MANIFEST_ARCH_W L"_microsoft.windows.common-controls_"
                        L"6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << "comctl32 came from " << std::filesystem::path(path).string();
}

// The program's own file, loaded as data, as Explorer reads it.
class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override {
        mModule = ::LoadLibraryExW(TILEMAP_PROGRAM_W, nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_TRUE(mModule) << "cannot load " << std::filesystem::path(TILEMAP_PROGRAM_W).string();
    }
    void TearDown() override {
        if (mModule)
            ::FreeLibrary(mModule);
    }
    // The resource's bytes, or nothing where it is missing.
    std::vector<unsigned char> resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = ::FindResourceW(mModule, name, type);
        if (!found)
            return {};
        const auto* first =
            static_cast<const unsigned char*>(::LockResource(::LoadResource(mModule, found)));
        return {first, first + ::SizeofResource(mModule, found)};
    }
    HMODULE mModule = nullptr;
};

// What Explorer shows for the file: the version resource's names and versions, as the build's
// project version and product name give them.
TEST_F(ProgramFile, VersionResource) {
    std::vector<unsigned char> block =
        resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1)); // RT_VERSION
    ASSERT_FALSE(block.empty());
    const std::wstring copyright =
        L"Copyright (c) " TILEMAP_COPYRIGHT_YEAR_W L" " TILEMAP_PUBLISHER_W L". MIT licence.";
    for (const auto& [key, expected] : {std::pair{L"CompanyName", TILEMAP_PUBLISHER_W},
                                        std::pair{L"LegalCopyright", copyright.c_str()},
                                        std::pair{L"ProductName", L"Tile Map Editor"},
                                        std::pair{L"FileDescription", L"Tile Map Editor"},
                                        std::pair{L"FileVersion", TILEMAP_VERSION_W},
                                        std::pair{L"ProductVersion", TILEMAP_VERSION_W}}) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        // VerQueryValueW may write to the block: it is a copy.
        ASSERT_TRUE(::VerQueryValueW(block.data(), path.c_str(), &value, &length)) << "no " << key;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                  std::to_wstring(LOWORD(fixed->dwFileVersionMS)),
              TILEMAP_VERSION_W);
}

// The icon group lists every size Windows asks for between 100 % and 250 %, each image is of the
// size its entry says, and the 256-pixel one is PNG (a DIB would be 256 KiB).
TEST_F(ProgramFile, IconSizes) {
    const std::vector<unsigned char> group =
        resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    const std::size_t count = group[4] | group[5] << 8;
    ASSERT_EQ(group.size(), 6 + 14 * count);
    std::vector<int> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* entry = &group[6 + 14 * i];
        const int size = entry[0] == 0 ? 256 : entry[0];
        SCOPED_TRACE(size);
        sizes.push_back(size);
        const std::vector<unsigned char> image =
            resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(entry[12] | entry[13] << 8)); // RT_ICON
        ASSERT_GE(image.size(), 40u);
        if (size == 256) {
            EXPECT_EQ(std::string(image.begin(), image.begin() + 8), "\x89PNG\r\n\x1a\n");
            // IHDR: width and height, big-endian.
            EXPECT_EQ(image[18] << 8 | image[19], 256);
            EXPECT_EQ(image[22] << 8 | image[23], 256);
        } else {
            BITMAPINFOHEADER header{};
            std::memcpy(&header, image.data(), sizeof(header));
            EXPECT_EQ(header.biWidth, size);
            EXPECT_EQ(header.biHeight, 2 * size); // colour and mask
            EXPECT_EQ(header.biBitCount, 32);
        }
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        HANDLE icon = ::LoadImageW(mModule, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
        EXPECT_TRUE(icon) << size;
        ::DestroyIcon(static_cast<HICON>(icon));
    }
}

// The image names the oldest Windows it runs on as its OS and subsystem version: Windows refuses
// it below that, instead of failing on a missing function.
TEST(ProgramImage, NamesTheOldestWindows) {
    std::ifstream file(std::filesystem::path(TILEMAP_PROGRAM_W), std::ios::binary);
    std::vector<unsigned char> head(4096);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    ASSERT_TRUE(file) << "cannot read the program";
    const auto word = [&](std::size_t at) { return head[at] | head[at + 1] << 8; };
    const std::size_t optional = static_cast<std::size_t>(word(0x3c) | word(0x3e) << 16) + 24;
    ASSERT_LT(optional + 52, head.size());
    // The same offsets in PE32 and PE32+ optional headers.
    EXPECT_EQ(word(optional + 40), TILEMAP_WINDOWS_MIN_MAJOR); // operating system
    EXPECT_EQ(word(optional + 42), TILEMAP_WINDOWS_MIN_MINOR);
    EXPECT_EQ(word(optional + 48), TILEMAP_WINDOWS_MIN_MAJOR); // subsystem
    EXPECT_EQ(word(optional + 50), TILEMAP_WINDOWS_MIN_MINOR);
}

// The manifest names this build's version and architecture, and asks for no elevation.
TEST_F(ProgramFile, Manifest) {
    const std::vector<unsigned char> bytes =
        resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1)); // RT_MANIFEST
    const std::string manifest(bytes.begin(), bytes.end());
    for (const char* expected :
         {"name=\"TileMapEditor\" version=\"" TILEMAP_VERSION_QUAD
          "\" processorArchitecture=\"" TILEMAP_MANIFEST_ARCH "\"",
          "<requestedExecutionLevel level=\"asInvoker\"", ">true</longPathAware>"})
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
}

} // namespace
