/*
 * Plays a decoded stream through a few OpenAL buffers that circulate on one source. Start fills
 * and queues them and begins playback; the owner must then keep calling Refill, which takes back
 * finished buffers and has Fill decode the next piece into each. After a short read nothing more
 * is decoded, and the queued rest plays out.
 */
#include "platform/audio/StreamQueue.h"

#include <AL/al.h>

#include "platform/audio/AudioDevice.h"

namespace eng {

StreamQueue::StreamQueue(std::unique_ptr<SoundStreamReader> opened)
    : reader(std::move(opened)),
      framesPerBuffer(static_cast<int64_t>(kBufferSeconds * reader->SampleRate())) {
    // At 44100 Hz in stereo, half a second is 22050 frames, or 44100 samples.
    scratch.resize(static_cast<size_t>(framesPerBuffer * reader->Channels()));
}

std::unique_ptr<StreamQueue> StreamQueue::Start(std::unique_ptr<SoundStreamReader> reader, unsigned int source,
                                                std::string& error) {
    std::unique_ptr<StreamQueue> queue(new StreamQueue(std::move(reader)));
    // Clears any older error, so the check below concerns only alGenBuffers.
    alGetError();
    alGenBuffers(kBuffers, queue->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        queue->buffers.fill(0);
        error = "OpenAL has no buffers for it";
        return nullptr;
    }
    queue->generation = AudioDevice::Generation();
    int queued = 0;
    for (const ALuint buffer : queue->buffers) {
        // A short file leaves buffers unused: 0.7 s fills one whole and one partly, and the third
        // Fill returns false.
        if (!queue->Fill(buffer)) break;
        alSourceQueueBuffers(source, 1, &buffer);
        ++queued;
    }
    if (queued == 0) {
        error = queue->Error().empty() ? "no audio in it" : queue->Error();
        return nullptr;
    }
    alSourcePlay(source);
    return queue;
}

StreamQueue::~StreamQueue() {
    // A generation of 0 means the buffers were never created; one that differs from the current
    // device's also skips the delete.
    if (generation != 0 && generation == AudioDevice::Generation()) alDeleteBuffers(kBuffers, buffers.data());
}

size_t StreamQueue::HeldBytes() const { return (kBuffers + 1) * scratch.size() * sizeof(int16_t); }

// Decodes the next piece into `buffer`; false when nothing is left to play.
bool StreamQueue::Fill(unsigned int buffer) {
    if (ended) return false;
    const int64_t frames = reader->Read(scratch.data(), framesPerBuffer);
    framesDecoded += frames;
    // A partial last piece is still queued; only the next call returns false.
    if (frames < framesPerBuffer) ended = true;
    if (frames == 0) return false;
    const ALenum format = reader->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, scratch.data(),
                 static_cast<ALsizei>(frames * reader->Channels() * static_cast<int64_t>(sizeof(int16_t))),
                 reader->SampleRate());
    return true;
}

void StreamQueue::RestartIfStarved(unsigned int source) const {
    ALint state = AL_STOPPED;
    ALint queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    // Only a stopped source is started again, so a paused one stays paused.
    if (state == AL_STOPPED && queued > 0) alSourcePlay(source);
}

bool StreamQueue::Refill(unsigned int source) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (Fill(buffer)) alSourceQueueBuffers(source, 1, &buffer);
    }
    if (!ended) {
        RestartIfStarved(source);
        return true;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

}  // namespace eng
