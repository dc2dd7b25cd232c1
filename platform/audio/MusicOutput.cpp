#include "platform/audio/MusicOutput.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/SoundStreamReader.h"
#include "platform/core/Log.h"

namespace eng {

namespace {

constexpr int kChannels = 2;
constexpr int kFrameBytes = kChannels * static_cast<int>(sizeof(int16_t));
// Frames decoded at a time from a file that is converted to the output's format.
constexpr int kDecodeFrames = 4096;

}  // namespace

struct MusicOutput::Track::State {
    std::unique_ptr<SoundStreamReader> reader;
    // For a file not at kRate stereo: its frames not yet played, and where the speaker is among
    // them (in the file's frames), linearly interpolated to kRate and spread to both channels.
    bool convert = false;
    std::vector<int16_t> pending;
    double position = 0;
    double step = 1;
    bool readerDone = false;
    std::atomic<float> gain{1};
    std::atomic<bool> ended{false};
    std::atomic<int64_t> framesDecoded{0};
    std::atomic<int> loops{0};
    std::string error;  // written before `ended` is set

    int64_t Read(int16_t* out, int64_t frames) {
        const int64_t got = reader->Read(out, frames);
        framesDecoded += got;
        loops = reader->Loops();
        if (got < frames) {
            readerDone = true;
            error = reader->Error();
        }
        return got;
    }

    // Makes sure the file's frames `at` and `at + 1` are pending, while the file has them.
    void Decode(size_t at) {
        const size_t channels = static_cast<size_t>(reader->Channels());
        while (!readerDone && pending.size() < (at + 2) * channels) {
            const size_t had = pending.size();
            pending.resize(had + static_cast<size_t>(kDecodeFrames) * channels);
            const int64_t got = Read(pending.data() + had, kDecodeFrames);
            pending.resize(had + static_cast<size_t>(got) * channels);
        }
    }

    // Fills `out` with up to `frames` frames at kRate stereo; fewer only once the file is over.
    int Pull(int16_t* out, int frames) {
        if (!convert) return readerDone ? 0 : static_cast<int>(Read(out, frames));
        const size_t channels = static_cast<size_t>(reader->Channels());
        int made = 0;
        for (; made < frames; ++made) {
            auto at = static_cast<size_t>(position);
            if ((at + 2) * channels > pending.size()) {
                // Played frames go; the rest moves to the front before more is decoded.
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(std::min(at * channels, pending.size())));
                position -= static_cast<double>(at);
                at = 0;
                Decode(at);
            }
            const size_t have = pending.size() / channels;
            if (at >= have) break;
            const size_t next = std::min(at + 1, have - 1);
            const double frac = position - static_cast<double>(at);
            for (size_t c = 0; c < kChannels; ++c) {
                const size_t from = std::min(c, channels - 1);
                const double v = pending[at * channels + from] * (1 - frac) + pending[next * channels + from] * frac;
                out[static_cast<size_t>(made) * kChannels + c] = static_cast<int16_t>(std::lround(v));
            }
            position += step;
        }
        return made;
    }
};

namespace {

struct Output {
    // The tracks, shared by the main thread and the device's thread.
    std::mutex mutex;
    std::vector<std::shared_ptr<MusicOutput::Track::State>> tracks;
    std::vector<int32_t> sum;
    std::vector<int16_t> piece;
    std::vector<int16_t> steppedScratch;

    // The main thread's alone.
    bool enabled = false;
    MusicOutput::Mode mode = MusicOutput::Mode::Device;
    bool paused = false;
    bool idle = true;
    // Nothing to be heard: the device's thread gives silence and decodes nothing until it is
    // closed, which happens on the device thread's own time.
    std::atomic<bool> silent{true};

    // Mixes every track into `out` (kRate stereo), each at its gain.
    void Render(int16_t* out, int frames) {
        const size_t samples = static_cast<size_t>(frames) * kChannels;
        if (silent) {
            std::fill(out, out + samples, int16_t{0});
            return;
        }
        std::lock_guard lock(mutex);
        sum.assign(samples, 0);
        piece.resize(samples);
        for (const auto& track : tracks) {
            if (track->ended) continue;
            const int got = track->Pull(piece.data(), frames);
            const float gain = track->gain;
            for (size_t i = 0; i < static_cast<size_t>(got) * kChannels; ++i)
                sum[i] += static_cast<int32_t>(std::lround(piece[i] * gain));
            if (got < frames && track->readerDone) track->ended = true;
        }
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
    }
};

Output& TheOutput() {
    static Output output;
    return output;
}

// Whether the device opened for the first track (the main thread's).
enum class Probed { No, Works, Fails };
Probed probed = Probed::No;

#ifndef __EMSCRIPTEN__
void Callback(void*, Uint8* stream, int len) { TheOutput().Render(reinterpret_cast<int16_t*>(stream), len / kFrameBytes); }

// The SDL device is opened and closed on a thread of its own, never the game's: closing waits for
// SDL's audio thread, which may wait for the sound server's next request (on a PulseAudio null
// sink that took 1.9 s), and the game must not stop for it when the music is turned down.
class DeviceKeeper {
public:
    ~DeviceKeeper() { Stop(); }

    // Opens the device once, waiting for the answer: whether the music can have an output at all.
    bool Probe() {
        std::unique_lock lock(mutex);
        if (!thread.joinable()) {
            stopping = false;
            answer = Answer::Asked;
            thread = std::thread([this] { Run(); });
        }
        changed.wait(lock, [this] { return answer != Answer::Asked; });
        return answer == Answer::Works;
    }
    // Whether the device should be open; it follows soon after.
    void Want(bool open) {
        std::lock_guard lock(mutex);
        wanted = open;
        if (!open) refused = false;
        changed.notify_all();
    }
    void Stop() {
        {
            std::lock_guard lock(mutex);
            if (!thread.joinable()) return;
            stopping = true;
            changed.notify_all();
        }
        thread.join();
        thread = std::thread();
        answer = Answer::Unknown;
        wanted = false;
        refused = false;
    }

private:
    enum class Answer { Unknown, Asked, Works, Fails };

    void Run() {
        const bool works = Open();
        std::unique_lock lock(mutex);
        answer = works ? Answer::Works : Answer::Fails;
        changed.notify_all();
        for (;;) {
            // A device that refused to open again is not asked again until the music is next held.
            changed.wait(lock, [this, works] {
                return stopping || (works && wanted != (device != 0) && !(wanted && refused));
            });
            const bool open = wanted && !stopping;
            lock.unlock();
            const bool failed = open && device == 0 && !Open();
            if (!open && device != 0) Close();
            lock.lock();
            if (failed) refused = true;
            if (stopping) break;
        }
        lock.unlock();
        if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem = false;
        SDL_TLSCleanup();  // SDL's per-thread state (its error text), which only its own threads free
    }

    bool Open() {
        if (!subsystem) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                LogError(std::string("Audio: no output of its own for the music (") + SDL_GetError() + "); it plays through the mixer");
                return false;
            }
            subsystem = true;
        }
        SDL_AudioSpec want{};
        want.freq = MusicOutput::kRate;
        want.format = AUDIO_S16SYS;
        want.channels = kChannels;
        want.samples = MusicOutput::kBufferFrames;
        want.callback = Callback;
        SDL_AudioSpec have{};
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            LogError(std::string("Audio: cannot open an output for the music (") + SDL_GetError() + "); it plays through the mixer");
            return false;
        }
        if (!told) LogInfo(std::string("Audio: the music plays on ") + SDL_GetCurrentAudioDriver() + ", " +
                           std::to_string(have.samples) + " frames a buffer");
        told = true;
        SDL_PauseAudioDevice(device, 0);
        return true;
    }
    void Close() {
        SDL_CloseAudioDevice(device);
        device = 0;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    Answer answer = Answer::Unknown;
    bool wanted = false;
    bool refused = false;
    bool stopping = false;
    // The keeper thread's alone.
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    bool told = false;
};

DeviceKeeper& Keeper() {
    static DeviceKeeper keeper;
    return keeper;
}
#endif

// What should be heard: the device's thread gives silence at once when nothing is, and the
// device is opened or closed to match.
void Apply(Output& out) {
    const bool play = out.enabled && !out.paused && !out.idle;
    out.silent = !play;
#ifndef __EMSCRIPTEN__
    if (out.enabled && out.mode == MusicOutput::Mode::Device) Keeper().Want(play);
#endif
}

}  // namespace

bool MusicOutput::Enable(Mode mode) {
#ifdef __EMSCRIPTEN__
    // The browser mixes on its own audio thread; the music stays on OpenAL there.
    if (mode == Mode::Device) return false;
#endif
    Disable();
    Output& out = TheOutput();
    out.enabled = true;
    out.mode = mode;
    return true;
}

void MusicOutput::Disable() {
    Output& out = TheOutput();
    out.silent = true;
#ifndef __EMSCRIPTEN__
    Keeper().Stop();
#endif
    {
        std::lock_guard lock(out.mutex);
        for (const auto& track : out.tracks) track->ended = true;
        out.tracks.clear();
    }
    out.enabled = false;
    out.paused = false;
    out.idle = true;
    probed = Probed::No;
}

bool MusicOutput::Enabled() { return TheOutput().enabled; }

bool MusicOutput::Playing() {
    const Output& out = TheOutput();
    return out.enabled && probed != Probed::Fails && !out.paused && !out.idle;
}

void MusicOutput::SetPaused(bool paused) {
    Output& out = TheOutput();
    out.paused = paused;
    Apply(out);
}

void MusicOutput::SetIdle(bool idle) {
    Output& out = TheOutput();
    if (out.idle == idle) return;
    out.idle = idle;
    Apply(out);
}

void MusicOutput::Advance(double seconds, std::vector<int16_t>* heard) {
    Output& out = TheOutput();
    if (!out.enabled || out.mode != Mode::Stepped || out.paused || out.idle || seconds <= 0) return;
    int64_t frames = std::llround(seconds * kRate);
    out.steppedScratch.resize(static_cast<size_t>(kBufferFrames) * kChannels);
    while (frames > 0) {
        const int chunk = static_cast<int>(std::min<int64_t>(frames, kBufferFrames));
        out.Render(out.steppedScratch.data(), chunk);
        if (heard) heard->insert(heard->end(), out.steppedScratch.begin(), out.steppedScratch.begin() + chunk * kChannels);
        frames -= chunk;
    }
}

std::unique_ptr<MusicOutput::Track> MusicOutput::Play(std::unique_ptr<SoundStreamReader>& reader, float gain) {
    Output& out = TheOutput();
    if (!out.enabled || !reader) return nullptr;
#ifndef __EMSCRIPTEN__
    // The first track finds out whether there is a device at all.
    if (out.mode == Mode::Device && probed == Probed::No) {
        Keeper().Want(gain > 0 && !out.paused);  // kept open if the track is heard at once
        probed = Keeper().Probe() ? Probed::Works : Probed::Fails;
    }
#endif
    if (probed == Probed::Fails) return nullptr;
    auto state = std::make_shared<Track::State>();
    if (reader->Channels() != kChannels || reader->SampleRate() != kRate) {
        state->convert = true;
        state->step = static_cast<double>(reader->SampleRate()) / kRate;
        state->pending.reserve(static_cast<size_t>(kDecodeFrames + 2) * static_cast<size_t>(reader->Channels()));
    }
    state->reader = std::move(reader);
    state->gain = gain;
    {
        std::lock_guard lock(out.mutex);
        out.tracks.push_back(state);
    }
    return std::unique_ptr<Track>(new Track(std::move(state)));
}

MusicOutput::Track::~Track() {
    Output& out = TheOutput();
    std::lock_guard lock(out.mutex);
    std::erase(out.tracks, state);
}

void MusicOutput::Track::SetGain(float gain) { state->gain = gain; }
float MusicOutput::Track::Gain() const { return state->gain; }
bool MusicOutput::Track::Ended() const { return state->ended; }

std::string MusicOutput::Track::Error() const {
    if (!state->ended) return {};
    std::lock_guard lock(TheOutput().mutex);
    return state->error;
}

int64_t MusicOutput::Track::FramesDecoded() const { return state->framesDecoded; }
int MusicOutput::Track::Loops() const { return state->loops; }

size_t MusicOutput::Track::HeldBytes() const {
    const size_t device = static_cast<size_t>(kBufferFrames) * kFrameBytes;  // the device's buffer and the mixing piece
    return state->pending.capacity() * sizeof(int16_t) + 2 * device;
}

}  // namespace eng
