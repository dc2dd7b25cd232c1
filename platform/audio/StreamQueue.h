#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundStreamReader.h"

namespace eng {

// A long sound (the music) played through a few short OpenAL buffers queued on one source and
// refilled as they finish, so it holds kBuffers * kBufferSeconds of samples whatever its length.
// Runs on the thread that makes every OpenAL call.
class StreamQueue {
public:
    static constexpr int kBuffers = 4;
    static constexpr double kBufferSeconds = 0.5;
    // How soon the refill must come back: after it, at least three buffers lie ahead of the
    // speaker, and a quarter of a second of them is kept in hand. A little longer than the clock's
    // second, so a still game showing its clock refills in the clock's frame and never wakes for
    // the music on its own.
    static constexpr double kRefillSeconds = (kBuffers - 1.5) * kBufferSeconds;
    // Fills and queues the buffers on `source` and plays it. Null, with the reason in `error`,
    // when the device refuses buffers or the file has no audio.
    static std::unique_ptr<StreamQueue> Start(std::unique_ptr<SoundStreamReader> reader, unsigned int source,
                                              std::string& error);
    // The source must have let go of the buffers (stopped, its buffer set to none).
    ~StreamQueue();
    StreamQueue(const StreamQueue&) = delete;
    StreamQueue& operator=(const StreamQueue&) = delete;

    // Queues again, freshly filled, every buffer the source has played through, and restarts a
    // source that ran dry while nobody refilled it. False once the sound is over: played to the
    // end of a file that does not loop, or its file failed (Error() says why).
    bool Refill(unsigned int source);
    const std::string& Error() const { return reader->Error(); }

    // Samples held in memory for the stream, in bytes: the buffers' share and the decoding scratch.
    size_t HeldBytes() const;
    int64_t FramesDecoded() const { return framesDecoded; }
    int Loops() const { return reader->Loops(); }

private:
    explicit StreamQueue(std::unique_ptr<SoundStreamReader> opened);
    bool Fill(unsigned int buffer);
    void RestartIfStarved(unsigned int source) const;

    std::unique_ptr<SoundStreamReader> reader;
    std::array<unsigned int, kBuffers> buffers{};
    std::vector<int16_t> scratch;
    int64_t framesPerBuffer;
    int64_t framesDecoded = 0;
    uint64_t generation = 0;
    bool ended = false;  // the reader has given its last frames
};

}  // namespace eng
