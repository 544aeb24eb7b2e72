// SPDX-License-Identifier: MIT
#include "winlayer/picture.h"

#include "winlayer/win32/native_p.h"

#include <map>
#include <stdexcept>

namespace winlayer {

Picture Picture::fromResource(const std::string& name) {
    // Both forms draw the same tiles: each resource is decoded once, its pixels shared.
    static std::map<std::string, Picture> loaded;
    if (const auto found = loaded.find(name); found != loaded.end())
        return found->second;
    // The BITMAP resources are named as the pictures are (see assets/tiles.rc).
    const std::wstring resource = detail::wide(name);
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(
        ::GetModuleHandleW(nullptr), resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        throw std::runtime_error("cannot read the picture " + name);
    BITMAP shape{};
    ::GetObjectW(bitmap, sizeof(shape), &shape);
    Data data;
    data.width = shape.bmWidth;
    data.height = shape.bmHeight;
    data.pixels.resize(std::size_t(data.width) * std::size_t(data.height));
    // Converted once to the kept images' format, so drawing is a plain copy of rows.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = data.width;
    info.bmiHeader.biHeight = -data.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(data.height),
                                 data.pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    if (rows != data.height)
        throw std::runtime_error("cannot read the picture " + name);
    for (uint32_t& pixel : data.pixels)
        pixel &= 0xffffff;
    return loaded.emplace(name, Data::make(std::move(data))).first->second;
}

void detail::drawPicture(HDC context, const Picture& picture, int x, int y) {
    const Picture::Data* data = picture.data();
    if (!data)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = data->width;
    info.bmiHeader.biHeight = -data->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    ::SetDIBitsToDevice(context, x, y, static_cast<DWORD>(data->width),
                        static_cast<DWORD>(data->height), 0, 0, 0, static_cast<UINT>(data->height),
                        data->pixels.data(), &info, DIB_RGB_COLORS);
}

int Picture::width() const {
    return mData ? mData->width : 0;
}

int Picture::height() const {
    return mData ? mData->height : 0;
}

Picture::Picture(std::shared_ptr<const Data> data)
    : mData(std::move(data)) {}

} // namespace winlayer
