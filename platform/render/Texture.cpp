#include "platform/render/Texture.h"

#include <atomic>

namespace eng {

uint64_t Texture::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::shared_ptr<Texture> Texture::White() {
    static const auto white = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    return white;
}

}  // namespace eng
