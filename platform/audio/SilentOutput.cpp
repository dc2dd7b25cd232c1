/*
 * Renders OpenAL's mix into a scratch buffer that is overwritten and never read, so sources
 * advance with no speaker. Open creates a loopback device and a context on it, then either starts
 * a thread that mixes as the steady clock runs, or leaves the mixing to Render. Both ways go
 * through State::Mix under one mutex, which also guards the pause and stop flags. The destructor
 * ends the thread before it releases the context and device.
 */
#include "platform/audio/SilentOutput.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/MixerAttributes.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

constexpr int kRate = SilentOutput::kRate;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 1024;
constexpr auto kTick = std::chrono::milliseconds(10);
// After a stall (debugger, suspended laptop) skip ahead rather than mix a burst.
constexpr int64_t kMaxCatchUpFrames = kRate / 2;

struct LoopbackApi {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

bool LoadLoopbackApi(LoopbackApi& api) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    api.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    api.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    api.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // The extension may be reported while a lookup still gives null, so all three pointers are
    // checked before any is called.
    return api.open && api.supported && api.render;
}

}  // namespace

struct SilentOutput::State {
    LoopbackApi api;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Held while mixing too, not just for the flags: once SetPaused(true) returns, no chunk is in
    // progress and none starts until resumed.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool paused = false;
    std::thread mixer;
    std::vector<int16_t> steppedScratch;

    // Needs the mutex held and room in `scratch` for kChunkFrames stereo frames. 2500 frames go as
    // 1024, 1024 and 452; zero or fewer render nothing.
    void Mix(std::vector<int16_t>& scratch, int64_t frames) {
        while (frames > 0) {
            const int64_t chunk = std::min<int64_t>(frames, kChunkFrames);
            api.render(device, scratch.data(), static_cast<ALCsizei>(chunk));
            frames -= chunk;
        }
    }

    // Counted from the fixed start rather than added up per tick, so late ticks and rounding never
    // accumulate: 10 ms gives 441 frames, 1 ms gives 44.
    int64_t Due(std::chrono::steady_clock::time_point start) const {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kRate / 1'000'000;
    }

    // Mixes what is due every tick; paused, it sleeps until resumed, and nothing is owed then.
    void Run() {
        std::vector<int16_t> scratch(static_cast<size_t>(kChunkFrames * kChannels));
        const auto start = std::chrono::steady_clock::now();
        int64_t rendered = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            if (paused) {
                wake.wait(lock, [this] { return stopping || !paused; });
                // Counts the paused time as already rendered; otherwise resuming would mix up to
                // half a second at once.
                rendered = Due(start);
            }
            // True means a flag changed, false that a full tick passed. A stop during a pause also
            // ends here, as the predicate already holds.
            if (wake.wait_for(lock, kTick, [this] { return stopping || paused; })) {
                if (stopping) return;
                continue;
            }
            const int64_t due = Due(start);
            // After a 2 s stall 88200 frames are due: 66150 are dropped and 22050 mixed.
            if (due - rendered > kMaxCatchUpFrames) rendered = due - kMaxCatchUpFrames;
            if (rendered < due) Mix(scratch, due - rendered);
            rendered = std::max(rendered, due);
        }
    }
};

std::unique_ptr<SilentOutput> SilentOutput::Open(Pace pace) {
    auto state = std::make_unique<State>();
    if (!LoadLoopbackApi(state->api)) {
        LogError("Audio: OpenAL has no loopback rendering; no silent output");
        return nullptr;
    }
    state->device = state->api.open(nullptr);
    if (!state->device) {
        LogError("Audio: cannot open an OpenAL loopback device");
        return nullptr;
    }
    if (state->api.supported(state->device, kRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT) != ALC_TRUE) {
        LogError("Audio: the loopback device cannot render 16-bit stereo");
        // State does not release its device, so each failure after opening must close it here.
        alcCloseDevice(state->device);
        return nullptr;
    }
    // Mixed as the game's real output is, in the format asked of the loopback device.
    const std::vector<ALCint> attributes = MixerAttributes(
        state->device, {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, kRate});
    state->context = alcCreateContext(state->device, attributes.data());
    if (!state->context) {
        LogError("Audio: cannot create a context on the loopback device");
        alcCloseDevice(state->device);
        return nullptr;
    }
    // Started last, with device and context set, so no failure path leaves a thread to join.
    if (pace == Pace::RealTime) {
        State* raw = state.get();
        state->mixer = std::thread([raw] { raw->Run(); });
    } else {
        state->steppedScratch.resize(static_cast<size_t>(kChunkFrames * kChannels));
    }
    return std::unique_ptr<SilentOutput>(new SilentOutput(std::move(state)));
}

SilentOutput::SilentOutput(std::unique_ptr<State> s) : state(std::move(s)) {}

SilentOutput::~SilentOutput() {
    {
        // Set under the lock, so the mixer cannot miss the wake between testing its predicate and
        // sleeping.
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    // The thread renders from the device, so it must be gone first; stepped, there is none to
    // join.
    if (state->mixer.joinable()) state->mixer.join();
    // The owner has already made no context current.
    alcDestroyContext(state->context);
    alcCloseDevice(state->device);
}

ALCdevice* SilentOutput::Device() const { return state->device; }
ALCcontext* SilentOutput::Context() const { return state->context; }

void SilentOutput::SetPaused(bool paused) {
    {
        std::lock_guard lock(state->mutex);
        state->paused = paused;
    }
    state->wake.notify_all();
}

void SilentOutput::Render(int64_t frames) {
    std::lock_guard lock(state->mutex);
    // Does nothing when the thread does the mixing. Frames asked for while paused are dropped, not
    // owed later.
    if (state->mixer.joinable() || state->paused) return;
    state->Mix(state->steppedScratch, frames);
}

}  // namespace eng
