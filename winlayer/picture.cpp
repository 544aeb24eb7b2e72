// SPDX-License-Identifier: MIT
#include "winlayer/picture.h"

#include "winlayer/backend.h"
#include "winlayer/framebuffer_p.h"

#include <map>
#include <stdexcept>

namespace winlayer {

Picture Picture::fromResource(const std::string& name) {
    // Both forms draw the same tiles: each resource is decoded once, its pixels shared.
    static std::map<std::string, Picture> loaded;
    if (const auto found = loaded.find(name); found != loaded.end())
        return found->second;
    return loaded.emplace(name, Data::make(detail::driver.decodeResource(name), name))
        .first->second;
}

Picture Picture::Data::make(Data data, const std::string& name) {
    // Below the framebuffer's largest side, so that no position plus a size overflows either.
    constexpr int kMaxSide = detail::Framebuffer::kMaxSide;
    if (data.width <= 0 || data.height <= 0 || data.width > kMaxSide || data.height > kMaxSide)
        throw std::runtime_error("cannot read the picture " + name + ": its size is out of range");
    if (data.pixels.size() != std::size_t(data.width) * std::size_t(data.height))
        throw std::runtime_error("cannot read the picture " + name + ": it is cut short");
    return Picture(std::make_shared<const Data>(std::move(data)));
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
