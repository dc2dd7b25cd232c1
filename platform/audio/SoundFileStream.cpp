/*
 * Lets libsndfile read from an SDL stream through a table of callbacks that receive the stream as
 * their user pointer. Open takes over the stream, has libsndfile parse the header and then checks
 * its values; on failure it fills the error and returns null, and the half-built object releases
 * what it holds.
 */
#include "platform/audio/SoundFileStream.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace eng {
namespace {

SDL_RWops* StreamOf(void* user) { return static_cast<SDL_RWops*>(user); }

sf_count_t Length(void* user) { return SDL_RWsize(StreamOf(user)); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    // Translated by name, so the two libraries' constants need not match; an unknown origin counts
    // as the start.
    const int from = whence == SEEK_CUR ? RW_SEEK_CUR : whence == SEEK_END ? RW_SEEK_END : RW_SEEK_SET;
    return SDL_RWseek(StreamOf(user), offset, from);
}

sf_count_t Read(void* buffer, sf_count_t count, void* user) {
    // A negative count would become a huge size_t below.
    if (count <= 0) return 0;
    // Items of one byte make SDL's result a byte count, which is what libsndfile expects.
    return static_cast<sf_count_t>(SDL_RWread(StreamOf(user), buffer, 1, static_cast<size_t>(count)));
}

// Clips are only ever read.
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return SDL_RWtell(StreamOf(user)); }

SF_VIRTUAL_IO& VirtualIo() {
    static SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    return io;
}

std::optional<std::string> CheckFormat(const SF_INFO& info) {
    if (info.channels < 1 || info.channels > 2)
        return std::to_string(info.channels) + " channels (only mono or stereo)";
    if (info.samplerate <= 0 || info.samplerate > SoundFileStream::kMaxSampleRate)
        return "a sample rate of " + std::to_string(info.samplerate) + " Hz";
    if (info.frames < 0) return "a negative length";
    return std::nullopt;
}

}  // namespace

std::unique_ptr<SoundFileStream> SoundFileStream::Open(RwopsPtr stream, std::string& error) {
    if (!stream) {
        error = "cannot open the file";
        return nullptr;
    }
    std::unique_ptr<SoundFileStream> opened(new SoundFileStream(std::move(stream)));
    opened->file = sf_open_virtual(&VirtualIo(), SFM_READ, &opened->info, opened->stream.get());
    if (!opened->file) {
        // No handle exists after a failed open, so the reason is asked for with null.
        error = sf_strerror(nullptr);
        return nullptr;
    }
    if (auto bad = CheckFormat(opened->info)) {
        error = "unsupported: " + *bad;
        return nullptr;
    }
    return opened;
}

SoundFileStream::~SoundFileStream() {
    // Runs before the members are destroyed, so the stream is still there if closing calls back
    // into it.
    if (file) sf_close(file);
}

}  // namespace eng
