#include "platform/render/Texture.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace eng {
namespace {

// Textures may end on the worker (a picture handed back in a job), the renderer drains on the main thread.
std::mutex releasedMutex;
std::vector<uint64_t>& Released() {
    // Never destroyed: a texture held by a static (the white one) ends after every other
    // static, and must still find the list to note itself in.
    static auto* ids = new std::vector<uint64_t>;
    return *ids;
}

}  // namespace

Texture::~Texture() {
    if (!uploaded) return;
    std::lock_guard lock(releasedMutex);
    Released().push_back(id);
}

void Texture::ReleasePixelsAfterUpload() const {
    uploaded = true;
    std::vector<uint8_t>().swap(rgba);
}

bool Texture::RereadPixels() const {
    if (!pixelSource) return false;
    std::vector<uint8_t> pixels = pixelSource();
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    rgba = std::move(pixels);
    return true;
}

std::vector<uint64_t> Texture::TakeReleasedIds() {
    std::lock_guard lock(releasedMutex);
    return std::exchange(Released(), {});
}

uint64_t Texture::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::shared_ptr<Texture> Texture::White() {
    static const auto white = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    return white;
}

}  // namespace eng
