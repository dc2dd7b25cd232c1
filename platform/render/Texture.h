#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

// A picture in memory (RGBA8, rows top to bottom). The renderer uploads it on
// first use and again whenever `version` changes.
class Texture {
public:
    Texture() : id(NextId()) {}
    Texture(int w, int h, std::vector<uint8_t> rgbaPixels) : id(NextId()), width(w), height(h), rgba(std::move(rgbaPixels)) {}
    ~Texture();
    // One id, one picture: a copy would share the renderer's copy of it.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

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

    // For pictures nothing but the renderer reads: once uploaded, the renderer
    // holds the only copy and the pixels here are freed (Pixels() empties, the
    // size stays), so a picture is not kept twice.
    void KeepOnlyTheUploadedCopy() { uploadOnly = true; }
    bool UploadOnly() const { return uploadOnly; }
    // The renderer's, after the upload of an upload-only texture.
    void ReleasePixelsAfterUpload() const;
    // The renderer's, after any upload: the texture's end is reported (TakeReleasedIds).
    void NoteUploaded() const { uploaded = true; }
    // Where an upload-only picture's pixels can be read again (its resource file): the
    // renderer may then drop its own copy of a picture that only went into the cached backdrop
    // layer, and read it again should the layer be made anew. Gives the pixels, or nothing.
    using PixelSource = std::function<std::vector<uint8_t>()>;
    void SetPixelSource(PixelSource source) { pixelSource = std::move(source); }
    bool Rereadable() const { return uploadOnly && pixelSource != nullptr; }
    // The renderer's: the same pixels again from the source (same size, same version); false
    // when the source gives none of that size.
    bool RereadPixels() const;
    // Ids of textures that were uploaded and are gone since the
    // last call, so the renderer frees the copies no one can draw any more.
    static std::vector<uint64_t> TakeReleasedIds();
    // A 1x1 white texture: untextured materials draw with it so everything batches alike.
    static std::shared_ptr<Texture> White();

private:
    static uint64_t NextId();
    uint64_t id;
    int width = 0;
    int height = 0;
    mutable std::vector<uint8_t> rgba;  // emptied by ReleasePixelsAfterUpload
    uint64_t version = 1;
    bool uploadOnly = false;
    mutable bool uploaded = false;
    PixelSource pixelSource;
};

}  // namespace eng
