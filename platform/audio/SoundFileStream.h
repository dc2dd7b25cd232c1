#pragma once
#include <memory>
#include <string>

#include <sndfile.h>

#include "platform/resources/ResourceFile.h"

namespace eng {

// libsndfile reading through an SDL stream (its virtual I/O), so clips and music
// come out of an APK's assets as they come out of a folder.
class SoundFileStream {
public:
    // Null, with the reason in `error`, when the stream is not a sound file libsndfile knows or
    // its header asks for what no clip or track of the game needs (more than two channels, an
    // absurd sample rate), so nothing is ever sized by such a header.
    static std::unique_ptr<SoundFileStream> Open(RwopsPtr stream, std::string& error);
    static constexpr int kMaxSampleRate = 384000;
    ~SoundFileStream();
    SoundFileStream(const SoundFileStream&) = delete;
    SoundFileStream& operator=(const SoundFileStream&) = delete;

    SNDFILE* Handle() const { return file; }
    const SF_INFO& Info() const { return info; }

private:
    explicit SoundFileStream(RwopsPtr source) : stream(std::move(source)) {}
    RwopsPtr stream;  // outlives `file`, which reads from it
    SNDFILE* file = nullptr;
    SF_INFO info{};
};

}  // namespace eng
