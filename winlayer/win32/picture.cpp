// SPDX-License-Identifier: MIT
#include "winlayer/picture.h"

#include "winlayer/backend.h"
#include "winlayer/win32/native_p.h"

#include <cstring>
#include <stdexcept>

namespace winlayer {

Picture::Data detail::decodeResource(const std::string& name) {
    // The BITMAP resources are named as the pictures are (see assets/tiles.rc), and hold the BMP
    // files without their file header. Their rows are read from the program's image directly:
    // a GDI bitmap made by LoadImageW and read back by GetDIBits costs more under Wine, for 18
    // pictures at every start (bench/README.md).
    const std::wstring resource = detail::wide(name);
    HMODULE program = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(program, resource.c_str(), RT_BITMAP);
    HGLOBAL loadedResource = found ? ::LoadResource(program, found) : nullptr;
    const auto* bytes = loadedResource
                            ? static_cast<const unsigned char*>(::LockResource(loadedResource))
                            : nullptr;
    const std::size_t size = found ? ::SizeofResource(program, found) : 0;
    BITMAPINFOHEADER header{};
    if (!bytes || size < sizeof(header))
        throw std::runtime_error("cannot read the picture " + name);
    std::memcpy(&header, bytes, sizeof(header));
    // Uncompressed 24- or 32-bit pictures, as the tiles are, of a sensible size; anything else is
    // refused.
    const int bytesPerPixel = header.biBitCount / 8;
    const bool bottomUp = header.biHeight > 0;
    const int64_t height = bottomUp ? int64_t{header.biHeight} : -int64_t{header.biHeight};
    if (header.biSize < sizeof(header) || header.biPlanes != 1 ||
        (header.biBitCount != 24 && header.biBitCount != 32) || header.biCompression != BI_RGB ||
        header.biWidth <= 0 || header.biWidth > 4096 || height == 0 || height > 4096)
        throw std::runtime_error("cannot read the picture " + name + ": not a 24- or 32-bit BMP");
    const std::size_t stride =
        (std::size_t(header.biWidth) * std::size_t(bytesPerPixel) + 3) & ~std::size_t{3};
    const std::size_t first = header.biSize + std::size_t{header.biClrUsed} * sizeof(RGBQUAD);
    if (header.biClrUsed > 256 || size < first + stride * std::size_t(height))
        throw std::runtime_error("cannot read the picture " + name + ": it is cut short");
    Picture::Data data;
    data.width = header.biWidth;
    data.height = static_cast<int>(height);
    data.pixels.reserve(std::size_t(data.width) * std::size_t(data.height));
    // Converted once to the framebuffers' format, so drawing is a plain copy of rows.
    for (int y = 0; y < data.height; ++y) {
        const unsigned char* row =
            bytes + first + stride * std::size_t(bottomUp ? data.height - 1 - y : y);
        for (int x = 0; x < data.width; ++x, row += bytesPerPixel)
            data.pixels.push_back(kOpaque | uint32_t{row[2]} << 16 | uint32_t{row[1]} << 8 |
                                  row[0]);
    }
    return data;
}

void detail::drawPicture(HDC context, const Picture& picture, int x, int y) {
    const Picture::Data* data = picture.data();
    if (!data)
        return;
    const BITMAPINFO info = topDownInfo(data->width, data->height);
    const int factor = scale();
    if (factor == 1) {
        ::SetDIBitsToDevice(
            context, x, y, static_cast<DWORD>(data->width), static_cast<DWORD>(data->height), 0, 0,
            0, static_cast<UINT>(data->height), data->pixels.data(), &info, DIB_RGB_COLORS);
        return;
    }
    const int oldMode = ::SetStretchBltMode(context, COLORONCOLOR);
    ::StretchDIBits(context, x, y, data->width * factor, data->height * factor, 0, 0, data->width,
                    data->height, data->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ::SetStretchBltMode(context, oldMode);
}

} // namespace winlayer
