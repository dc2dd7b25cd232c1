#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

// A picture in memory (RGBA8, rows top to bottom). The renderer uploads it on
// first use and again whenever `version` changes.
class Texture {
public:
    Texture() : id(NextId()) {}
    Texture(int w, int h, std::vector<uint8_t> rgbaPixels) : id(NextId()), width(w), height(h), rgba(std::move(rgbaPixels)) {}

    uint64_t Id() const { return id; }
    int Width() const { return width; }
    int Height() const { return height; }
    const std::vector<uint8_t>& Pixels() const { return rgba; }
    uint64_t Version() const { return version; }

    void SetPixels(int w, int h, std::vector<uint8_t> rgbaPixels) {
        width = w;
        height = h;
        rgba = std::move(rgbaPixels);
        ++version;
    }
    // A 1x1 white texture: untextured materials draw with it so everything batches alike.
    static std::shared_ptr<Texture> White();

private:
    static uint64_t NextId();
    uint64_t id;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 1;
};

}  // namespace eng
