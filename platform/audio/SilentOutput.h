#pragma once
#include <AL/alc.h>

#include <cstdint>
#include <memory>

namespace eng {

// An OpenAL loopback device that renders into nothing: on a thread at the real-time rate
// (where no output device opens, so sources still play through and stop like on a speaker),
// or stepped, only as far as told (tests step the sound's time as they step the game's).
class SilentOutput {
public:
    enum class Pace { RealTime, Stepped };
    static std::unique_ptr<SilentOutput> Open(Pace pace = Pace::RealTime);
    ~SilentOutput();
    SilentOutput(const SilentOutput&) = delete;
    SilentOutput& operator=(const SilentOutput&) = delete;

    ALCdevice* Device() const;
    ALCcontext* Context() const;
    // While paused nothing is rendered: every voice holds where it is.
    void SetPaused(bool paused);
    // Stepped only: mixes `frames` frames at kRate, as a speaker would have played them.
    void Render(int64_t frames);
    static constexpr int kRate = 44100;

private:
    struct State;
    explicit SilentOutput(std::unique_ptr<State> s);
    std::unique_ptr<State> state;
};

}  // namespace eng
